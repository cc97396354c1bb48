// QorFX brand kit: hudOver, the caption and logo uniforms, and the functions with which effects
// draw caption lines from the caption atlas and place the logo. Uses `resolution`, ASPECT() and
// toP() from the library above. All positions are in P space (y up, x from 0 to ASPECT()).

// Lays the premultiplied `hud` over a straight colour and its alpha.
void hudOver(inout vec3 col, inout float alpha, vec4 hud) {
  float na = hud.a + alpha * (1.0 - hud.a);
  if (na > 1e-4) col = (hud.rgb + col * alpha * (1.0 - hud.a)) / na;
  alpha = na;
}

uniform sampler2D brandTex;
uniform vec4 brandRow[16];
uniform int brandLines;
uniform sampler2D brandLogo;
uniform vec4 brandLogoInfo;
uniform vec4 brandLogoPos;
uniform vec2 brandLogoTexels;  // the logo's size in texels; a large logo fills only part of its texture

// Width of line k in line heights; 0 for a line that does not exist.
float brandW(int k) {
  if (k < 0 || k >= brandLines) return 0.0;
  return brandRow[k].w;
}

// Ink of line k at q, in line heights from the line box's bottom-left corner.
float brandInk(int k, vec2 q) {
  if (k < 0 || k >= brandLines) return 0.0;
  vec4 row = brandRow[k];
  if (q.y < 0.0 || q.y > 1.0 || q.x < 0.0 || q.x > row.w) return 0.0;
  vec2 st = vec2(q.x / max(row.w, 1e-4) * row.x, mix(row.z, row.y, q.y));
  return fxSampleR(brandTex, st);
}

float brandText(int k, vec2 P, vec2 org, float h) { return brandInk(k, (P - org) / h); }

float brandL(int k, vec2 P, vec2 org, float h) { return brandText(k, P, org, h); }
float brandR(int k, vec2 P, vec2 org, float h) {
  return brandText(k, P, org - vec2(brandW(k) * h, 0.0), h);
}
float brandC(int k, vec2 P, vec2 org, float h) {
  return brandText(k, P, org - vec2(brandW(k) * h * 0.5, 0.0), h);
}

// Bold lines: a copy shifted by b x 0.075 line heights away from the aligned edge.
float brandLB(int k, vec2 P, vec2 org, float h, float b) {
  if (b > 0.0) return max(brandL(k, P, org, h), brandL(k, P - vec2(b * 0.075 * h, 0.0), org, h));
  return brandL(k, P, org, h);
}
float brandRB(int k, vec2 P, vec2 org, float h, float b) {
  if (b > 0.0) return max(brandR(k, P, org, h), brandR(k, P + vec2(b * 0.075 * h, 0.0), org, h));
  return brandR(k, P, org, h);
}

// FX_LOGO_ON 0 (a main program variant for frames without a logo) leaves every use of the logo
// out of the program.
#ifndef FX_LOGO_ON
#define FX_LOGO_ON 1
#endif
bool brandHasLogo() { return FX_LOGO_ON == 1 && brandLogoInfo.x > 0.5; }
bool brandWithText() { return brandHasLogo() && int(brandLogoInfo.z + 0.5) == 1; }
float brandLogoAsp() { return max(brandLogoInfo.y, 0.05); }

// Premultiplied logo at q (unit square, y up) from mip level lod, times the opacity. The level is
// explicit because logos are drawn inside per-pixel branches.
vec4 brandLogoPML(vec2 q, float lod) {
  if (!brandHasLogo() || q.x < 0.0 || q.x > 1.0 || q.y < 0.0 || q.y > 1.0) return vec4(0.0);
  return fxSampleLod(brandLogo, vec2(q.x, 1.0 - q.y), lod, max(ivec2(brandLogoTexels), ivec2(1))) * brandLogoInfo.w;
}

// The level at which the texture's height matches a box h tall in output pixels.
float brandLogoLod(float h) {
  return max(0.0, log2(max(brandLogoPos.w, 1.0) / max(h * resolution.y, 1.0)));
}

vec4 brandLogoPM(vec2 q) { return brandLogoPML(q, 0.0); }

vec4 brandLogoAt(vec2 P, vec2 org, float h) {
  return brandLogoPML((P - org) / vec2(h * brandLogoAsp(), h), brandLogoLod(h));
}

// Room a "With Text" logo takes before a line of height h.
float brandLogoGap(float h) {
  if (!brandWithText()) return 0.0;
  return h * 1.25 * brandLogoPos.z * brandLogoAsp() + h * 0.35;
}

// "With Text" logo left of a line whose box starts at textOrg.
vec4 brandLogoBeside(vec2 P, vec2 textOrg, float h) {
  if (!brandWithText()) return vec4(0.0);
  float lh = h * 1.25 * brandLogoPos.z;
  vec2 org = vec2(textOrg.x - brandLogoGap(h), textOrg.y + (h - lh) * 0.5) + brandLogoPos.xy * h * 3.0;
  return brandLogoAt(P, org, lh);
}

// Box (origin xy, size zw) of the "With Text" logo right after a line textW wide (P units).
vec4 brandLogoAfterBox(vec2 textOrg, float h, float textW) {
  float lh = h * 1.25 * brandLogoPos.z;
  vec2 org = vec2(textOrg.x + textW + h * 0.35, textOrg.y + (h - lh) * 0.5) + brandLogoPos.xy * h * 3.0;
  return vec4(org, lh * brandLogoAsp(), lh);
}

// "With Text" logo right after a line textW wide (P units).
vec4 brandLogoAfter(vec2 P, vec2 textOrg, float h, float textW) {
  if (!brandWithText()) return vec4(0.0);
  vec4 box = brandLogoAfterBox(textOrg, h, textW);
  return brandLogoAt(P, box.xy, box.w);
}

// Box (origin xy, size zw) of the screen-anchored logo; false when none is drawn (no logo, or a
// placement below 2).
bool brandScreenBox(out vec4 box) {
  box = vec4(0.0);
  int pl = int(brandLogoInfo.z + 0.5);
  if (!brandHasLogo() || pl < 2) return false;
  float A = ASPECT();
  float h = 0.16 * brandLogoPos.z;
  float w = h * brandLogoAsp();
  if (w > 0.92 * A) {
    h *= 0.92 * A / w;
    w = 0.92 * A;
  }
  const float m = 0.045;
  vec2 org;
  if (pl == 2) org = vec2(m, 1.0 - m - h);
  else if (pl == 3) org = vec2(A - m - w, 1.0 - m - h);
  else if (pl == 4) org = vec2(m, m);
  else if (pl == 5) org = vec2(A - m - w, m);
  else org = vec2((A - w) * 0.5, (1.0 - h) * 0.5);
  org += brandLogoPos.xy * vec2(A, 1.0);
  box = vec4(org, w, h);
  return true;
}

// c with the screen-anchored logo (placements 2 to 6) laid over it.
vec4 brandScreen(vec4 c, vec2 uv) {
  vec4 box;
  if (!brandScreenBox(box)) return c;
  vec4 l = brandLogoAt(toP(uv), box.xy, box.w);
  return l + c * (1.0 - l.a);
}

// True where the screen-anchored logo may draw: its box grown by `pad` (P units).
bool brandScreenNearby(vec2 uv, float pad) {
  vec4 box;
  if (!brandScreenBox(box)) return false;
  vec2 P = toP(uv);
  return all(greaterThanEqual(P, box.xy - pad)) && all(lessThanEqual(P, box.xy + box.zw + pad));
}
