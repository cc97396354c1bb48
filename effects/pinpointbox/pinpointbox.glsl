// Kest PinpointBox body: up to three call-outs on the first tracked subject (region box, magnified
// inset panel, leader line, hashtag), a screen frame with eight corner captions and the logo,
// blended over the input by Mix. Colours are straight with a separate alpha until finish().
// The frame is split: the background pass (FX_PASS 1) draws only the input through finish(); the
// overlay pass draws everything, only where fxOverlayParts says an overlay may have ink. The
// volume shading is compiled in only while Volume_3D is on (FX_VOLUME_ON).
#ifndef FX_VOLUME_ON
#define FX_VOLUME_ON 1
#endif

// ---- Kest helpers ----
// Shared by the Kest effect family; not every effect uses every helper.

// Opens main: frame coordinate, P space, pixel size and the input at this pixel (the effect
// handles inertia itself, so fxUV is the pixel's own coordinate). One line, as GLSL 4.10 has no
// line continuation.
#define SETUP vec2 uv = fxUV / maxUV; vec2 P = toP(uv); vec2 tx = 1.0 / resolution; vec4 s4 = srcPMPixel(); float a = s4.a; vec3 s = a > 1e-4 ? s4.rgb / a : vec3(0.0); float L = luma(s);

vec3 S(vec2 p) { return srcRGB(p); }
float LU(vec2 p) { return luma(S(p)); }

// A counter that steps r times per second.
float tick(float r) { return floor(time * r); }

// Per-pixel noise that changes every frame, centred on 0.
float grain(float amt) {
  return (hash21(gl_FragCoord.xy + fract(time * 13.7) * 97.0) - 0.5) * amt;
}

vec3 rgb2hsv(vec3 c) {
  vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
  vec4 p = mix(vec4(c.bg, K.wz), vec4(c.gb, K.xy), step(c.b, c.g));
  vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
  float d = q.x - min(q.w, q.y);
  return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + 1e-10)), d / (q.x + 1e-10), q.x);
}

vec3 hsv2rgb(vec3 c) {
  vec3 p = abs(fract(c.xxx + vec3(0.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
  return c.z * mix(vec3(1.0), clamp(p - 1.0, 0.0, 1.0), c.y);
}

vec3 hueRGB(float h, float sat) { return hsv2rgb(vec3(fract(h), sat, 1.0)); }

float contrastF(float v, float c) { return clamp((v - 0.5) * (1.0 + 2.0 * c) + 0.5, 0.0, 1.0); }

// Sobel gradient magnitude of the input luminance, taps r pixels apart.
float edgeMag(vec2 uv, float r) {
  vec2 o = r / resolution;
  float tl = LU(uv + vec2(-o.x, o.y)), tc = LU(uv + vec2(0.0, o.y)), tr = LU(uv + o);
  float ml = LU(uv - vec2(o.x, 0.0)), mr = LU(uv + vec2(o.x, 0.0));
  float bl = LU(uv - o), bc = LU(uv - vec2(0.0, o.y)), br = LU(uv + vec2(o.x, -o.y));
  float gx = (tr + 2.0 * mr + br) - (tl + 2.0 * ml + bl);
  float gy = (tl + 2.0 * tc + tr) - (bl + 2.0 * bc + br);
  return length(vec2(gx, gy));
}

// Blur of radius r pixels: the centre and two rings of eight taps.
vec3 blurR(vec2 uv, float r) {
  vec3 sum = S(uv) * 2.0;
  for (int i = 0; i < 8; ++i) {
    float ang = float(i) * 0.785398 + 0.39;
    vec2 d = vec2(cos(ang), sin(ang)) * r / resolution;
    sum += S(uv + d) + S(uv + d * 0.5) * 1.5;
  }
  return sum / 22.0;
}

// Voronoi: distances to the nearest and second-nearest feature points.
vec2 vor(vec2 q) {
  vec2 cell = floor(q);
  vec2 d = vec2(9.0);
  for (int y = -1; y <= 1; ++y) {
    for (int x = -1; x <= 1; ++x) {
      vec2 id = cell + vec2(x, y);
      float dist = length(q - (id + hash22(id)));
      if (dist < d.x) {
        d = vec2(dist, d.x);
      } else if (dist < d.y) {
        d.y = dist;
      }
    }
  }
  return d;
}

// Final compose of the pixel at uv: volume shading (from the framework's shading field), Mix over
// the untouched input, premultiplied output.
vec4 finish(vec3 col, float alpha, vec2 uv) {
  vec4 o = srcPMPixel();
  vec3 orig = o.a > 1e-4 ? o.rgb / o.a : vec3(0.0);
#if FX_VOLUME_ON
  vec3 c = mix(orig, clamp(vol3DField(clamp(col, 0.0, 1.0), uv, Volume_3D), 0.0, 1.0), Mix);
#else
  vec3 c = mix(orig, clamp(col, 0.0, 1.0), Mix);  // vol3D leaves col as it is at amount 0
#endif
  float al = mix(o.a, clamp(alpha, 0.0, 1.0), Mix);
  return safePM(vec4(c * al, al));
}

// ---- end Kest helpers ----

#define MAXB 16
uniform vec4 blobBox[MAXB];   // per track: box in frame coordinates (x0, y0, x1, y1)
uniform vec4 blobInfo[MAXB];  // per track: (alpha, id, area, age)
uniform int blobCount;        // valid entries; entry 0 is the oldest live track

// Distance from p to the segment a-b.
float segD(vec2 p, vec2 a, vec2 b) {
  vec2 ab = b - a;
  float t = clamp(dot(p - a, ab) / max(dot(ab, ab), 1e-8), 0.0, 1.0);
  return length(p - a - ab * t);
}

// Centre (xy) and half size (zw) in P space of call-out region k of the box lo-hi: 0 the head,
// 1 the middle right of centre, 2 (and any other k) the feet.
vec4 regionOf(int k, vec2 lo, vec2 hi) {
  vec2 sz = hi - lo;
  if (k == 0) return vec4(lo + vec2(0.5, 0.9) * sz, vec2(0.16, 0.08) * sz);
  if (k == 1) return vec4(lo + vec2(0.62, 0.56) * sz, vec2(0.18, 0.14) * sz);
  return vec4(lo + vec2(0.45, 0.12) * sz, vec2(0.18, 0.1) * sz);
}

// Coverage of a line of width w centred on an outline at signed distance d.
float lineCov(float d, float w) { return 1.0 - smoothstep(0.0, w, abs(d)); }

// Signed distance to the outline of the rectangle with centre c and half size h.
float rectD(vec2 p, vec2 c, vec2 h) {
  vec2 q = abs(p - c) - h;
  return max(q.x, q.y);
}

// Call-out k of the box lo-hi: its region (centre rc, half size rh) and its panel (pc, ph).
// Panels sit beside the subject and keep 0.02 from the picture edge they would cross.
void calloutLayout(int k, vec2 lo, vec2 hi, out vec2 rc, out vec2 rh, out vec2 pc, out vec2 ph) {
  vec4 reg = regionOf(k, lo, hi);
  rc = reg.xy;
  rh = reg.zw;
  ph = vec2(Panel * 0.5 * clamp(rh.x / max(rh.y, 1e-3), 0.8, 1.25), Panel * 0.5);
  ph = min(ph, vec2(0.2));
  if (k == 0) {
    pc = vec2(max(lo.x - ph.x - 0.03, ph.x + 0.02), min(hi.y - 0.3 * ph.y, 1.0 - ph.y - 0.02));
  } else if (k == 1) {
    pc = vec2(min(hi.x + ph.x + 0.03, ASPECT() - ph.x - 0.02), rc.y - 0.08);
  } else {
    pc = vec2(max(lo.x - 0.4 * ph.x, ph.x + 0.02), max(lo.y + ph.y + 0.02, ph.y + 0.02));
  }
}

// Leader of a call-out: from the region's corner facing the panel to the panel's corner facing
// the region.
void leaderOf(vec2 rc, vec2 rh, vec2 pc, vec2 ph, out vec2 a0, out vec2 a1) {
  vec2 sd = vec2(sign(pc.x - rc.x), sign(pc.y - rc.y));
  a0 = rc + sd * rh;
  a1 = pc - sd * ph;
}

// Caption metrics: margin, line height, inner x, top and bottom baselines.
const float kFrameMargin = 0.031;
float captionHeight() { return 0.04 * Text_Size; }
float captionInnerX() { return kFrameMargin + 0.028; }
float captionTop(float h) { return 1.0 - kFrameMargin - 0.027 - 0.81 * h; }
float captionBottom(float h) { return kFrameMargin + 0.064 - 0.16 * h; }
// Origin of corner line k (0..7): its slot's first line above its second; lines 2, 3, 6 and 7
// are right-aligned on their origin.
vec2 captionOrigin(int k, float A, float h) {
  float x = (k / 2) % 2 == 0 ? captionInnerX() : A - captionInnerX();
  float y = k < 4 ? captionTop(h) - float(k % 2) * h : captionBottom(h) + float(1 - k % 2) * h;
  return vec2(x, y);
}

bool inBox(vec2 p, vec2 lo, vec2 hi) { return all(greaterThanEqual(p, lo)) && all(lessThanEqual(p, hi)); }

// Ink of corner caption line k at P: brandLB for the left lines, brandRB for the right ones,
// worked out once with the alignment as numbers (on a software rasteriser both sides of a choice
// between two calls would be paid).
float captionInk(int k, vec2 P, float A, float h) {
  vec2 org = captionOrigin(k, A, h);
  float away = (k / 2) % 2 == 0 ? 1.0 : -1.0;  // the bold copy shifts away from the aligned end
  if (away < 0.0) org.x -= brandW(k) * h;
  float ink = brandText(k, P, org, h);
  if (Text_Bold > 0.0) ink = max(ink, brandText(k, P - vec2(away * Text_Bold * 0.075 * h, 0.0), org, h));
  return ink;
}

// The margin around an overlay within which a tile counts as near it: as far as the widest line's
// ink reaches from its outline (the screen frame's, 1.1 line widths; a line's coverage is 0 from
// there on), `reach` (P units), and a quarter pixel for rounding.
float overlayPad(float reach) { return 1.1 * PX() * Line + 0.25 * PX() + reach; }

// A tile's pixel centres lie within reach x sqrt(2) of its centre in straight distance.
const float kTileDiagonal = 1.4143;

// Where the "With Text" logo after the first corner caption may have ink: the tiles there are
// drawn by the program with the logo's code, every other tile by one without it.
#define FX_OVERLAY_LOGO 1
bool fxOverlayLogo(vec2 uv, float reach) {
  if (HUD <= 0.0 || !brandWithText()) return false;
  vec2 P = toP(uv);
  float pad = overlayPad(reach);
  float h = captionHeight();
  vec4 box = brandLogoAfterBox(captionOrigin(0, ASPECT(), h), h, brandW(0) * h);
  return inBox(P, box.xy - pad, box.xy + box.zw + pad);
}

// Where each group of overlays may have ink: x the call-outs (boxes, panels, leaders and
// hashtags), y the screen frame, z the corner captions and the logo after the first caption, each
// 1 within overlayPad(reach). A region box has ink on its outline only, the panels all over.
// Everything else is the background pass's picture.
vec3 fxOverlayParts(vec2 uv, float reach) {
  vec2 P = toP(uv);
  float lw = PX() * Line;
  float pad = overlayPad(reach);
  vec3 parts = vec3(0.0);
  if (blobCount > 0 && blobInfo[0].x > 0.05) {
    vec2 lo = toP(blobBox[0].xy);
    vec2 hi = toP(blobBox[0].zw);
    int insets = int(floor(Insets + 0.5));
    for (int k = 0; k < 3; ++k) {
      if (k >= insets) break;
      vec2 rc, rh, pc, ph, a0, a1;
      calloutLayout(k, lo, hi, rc, rh, pc, ph);
      leaderOf(rc, rh, pc, ph, a0, a1);
      if (abs(rectD(P, rc, rh)) < pad || inBox(P, pc - ph - pad, pc + ph + pad) ||
          segD(P, a0, a1) < overlayPad(reach * kTileDiagonal)) {
        parts.x = 1.0;
      }
      if (k < 2 && HUD > 0.0) {
        float tg = 0.021 * Text_Size;
        vec2 org = vec2(pc.x - ph.x, pc.y + ph.y + lw * 2.0 + 0.004);
        vec2 size = vec2(brandW(8 + k) * tg + max(Text_Bold, 0.0) * 0.075 * tg, tg);
        if (inBox(P, org - pad, org + size + pad)) parts.x = 1.0;
      }
    }
  }
  if (HUD > 0.0) {
    float A = ASPECT();
    if (abs(rectD(P, vec2(A * 0.5, 0.5), vec2(A * 0.5 - kFrameMargin, 0.5 - kFrameMargin))) < pad) {
      parts.y = 1.0;
    }
    float h = captionHeight();
    float bold = max(Text_Bold, 0.0) * 0.075 * h;
    for (int k = 0; k < 8; ++k) {
      vec2 org = captionOrigin(k, A, h);
      float w = brandW(k) * h + bold;
      float x0 = (k / 2) % 2 == 0 ? org.x : org.x - w;
      if (inBox(P, vec2(x0, org.y) - pad, vec2(x0 + w, org.y + h) + pad)) parts.z = 1.0;
    }
    if (fxOverlayLogo(uv, reach)) parts.z = 1.0;
  }
  return parts;
}

// Ink of the corner captions at P: two lines per corner, each slot's first line above its second.
// Only lines whose box holds P are read from the atlas (the first and the last, should long lines
// overlap).
float captionCoverage(vec2 P) {
  float A = ASPECT();
  float h = captionHeight();
  float bold = max(Text_Bold, 0.0) * 0.075 * h;
  int first = -1, last = -1;
  for (int k = 0; k < 8; ++k) {
    vec2 org = captionOrigin(k, A, h);
    float w = brandW(k) * h + bold;
    float x0 = (k / 2) % 2 == 0 ? org.x : org.x - w;
    if (inBox(P, vec2(x0, org.y), vec2(x0 + w, org.y + h))) {
      if (first < 0) first = k;
      last = k;
    }
  }
  float tc = 0.0;
  if (first >= 0) tc = captionInk(first, P, A, h);
  if (last != first) tc = max(tc, captionInk(last, P, A, h));
  return tc;
}

// The overlay layer: the corner captions change only with their texts, font and size, at most
// once a second.
float fxOverlayLayer(vec2 uv) { return captionCoverage(toP(uv)); }

void main() {
  // Boxes, panels and captions stay put on screen: they use the undisplaced coordinate, so the
  // effect handles inertia itself and nothing of the overlay sways with the body.
  SETUP
#if FX_PASS == 1 && !FX_VOLUME_ON
  // In the background pass finish() of the input's own colour and alpha gives the input kept
  // within its alpha: written directly, without finish()'s divisions and mixes per pixel.
  fragColor = safePM(s4);
  return;
#endif
  vec3 col = s;
  float alpha = a;
#if FX_PASS != 1
  P = toP(fxUV0 / maxUV);
  float px = PX();
  vec3 gc = hueRGB(Hue, 0.68) * 0.74;
  const vec3 ink = vec3(0.96);
  float lw = px * Line;
  // In a tile of the overlay pass, only the groups that may have ink in it are drawn.
  vec4 parts = fxTileParts();

  if (parts.x > 0.5 && blobCount > 0 && blobInfo[0].x > 0.05) {
    float al = blobInfo[0].x;
    vec2 lo = toP(blobBox[0].xy);
    vec2 hi = toP(blobBox[0].zw);
    int insets = int(floor(Insets + 0.5));
    // The call-outs are laid out once. The hashtag and the panel whose boxes hold P (the later
    // one where two overlap, as it is drawn over the other) are then read once, the hashtag from
    // the atlas and the panel's magnified copy from the input, before the call-outs are drawn in
    // order: every read written here is paid by every pixel of the call-outs' tiles.
    vec2 rcs[3], rhs[3], pcs[3], phs[3];
    int tagK = -1, panelK = -1;
    vec2 tagOrg = vec2(0.0), panelSrc = vec2(0.0);
    float tg = 0.021 * Text_Size;
    for (int k = 0; k < 3; ++k) {
      if (k >= insets) break;
      calloutLayout(k, lo, hi, rcs[k], rhs[k], pcs[k], phs[k]);
      vec2 dp = P - pcs[k];
      if (abs(dp.x) < phs[k].x && abs(dp.y) < phs[k].y) {
        panelK = k;
        panelSrc = rcs[k] + dp / phs[k] * rhs[k] * (2.0 / Zoom) * 1.2;
      }
      vec2 org = vec2(pcs[k].x - phs[k].x, pcs[k].y + phs[k].y + lw * 2.0 + 0.004);
      vec2 size = vec2(brandW(8 + k) * tg + max(Text_Bold, 0.0) * 0.075 * tg, tg);
      if (k < 2 && HUD > 0.0 && inBox(P, org, org + size)) {
        tagK = k;
        tagOrg = org;
      }
    }
    float tagInk = tagK >= 0 ? brandLB(8 + tagK, P, tagOrg, tg, Text_Bold) * al * HUD : 0.0;
    vec3 panelCol = S(toUV(panelSrc));
    for (int k = 0; k < 3; ++k) {
      if (k >= insets) break;
      vec2 rc = rcs[k], rh = rhs[k], pc = pcs[k], ph = phs[k];

      float rl = lineCov(rectD(P, rc, rh), lw) * al;

      // Magnified, opaque copy of the region, with the optional title bar and its barcode.
      // A panel under a later one is covered by it whole, title bar included.
      vec2 dp = P - pc;
      if (k == panelK) {
        col = panelCol;
        alpha = 1.0;
        if (Panel_Bar > 0.5 && dp.y > ph.y - 0.014) {
          col = gc;
          if (abs(dp.x + ph.x - 0.05) < 0.035 && dp.y <= ph.y - 0.003) {
            float bar = fract(dp.x * 400.0 + hash11(floor(dp.x * 400.0)));
            col = bar >= 0.5 ? vec3(0.05) : gc;
          }
        }
      }

      float pl = lineCov(rectD(P, pc, ph), lw) * al;

      vec2 a0, a1;
      leaderOf(rc, rh, pc, ph, a0, a1);
      float cl = (1.0 - smoothstep(0.0, lw * 0.8, segD(P, a0, a1))) * al;

      float t = clamp(rl + pl + cl, 0.0, 1.0);
      col = mix(col, gc, t);
      alpha = max(alpha, t);

      if (k == tagK) {
        col = mix(col, ink, tagInk);
        alpha = max(alpha, tagInk);
      }
    }
  }

  if (parts.y > 0.5 && HUD > 0.0) {
    float A = ASPECT();
    float fr = lineCov(rectD(P, vec2(A * 0.5, 0.5), vec2(A * 0.5 - kFrameMargin, 0.5 - kFrameMargin)), lw * 1.1) * HUD;
    col = mix(col, gc, fr);
    alpha = max(alpha, fr);
  }

  if (parts.z > 0.5 && HUD > 0.0) {
    float A = ASPECT();
    float h = captionHeight();
    // Corner captions: from the overlay layer while it is ready, else worked out here.
    float tc;
    if (fxLayerOn()) {
      tc = fxLayer();
    } else {
      tc = captionCoverage(P);
    }
    tc *= HUD;
    col = mix(col, ink, tc);
    alpha = max(alpha, tc);

    if (brandWithText()) {
      vec4 box = brandLogoAfterBox(captionOrigin(0, A, h), h, brandW(0) * h);
      if (inBox(P, box.xy, box.xy + box.zw)) {
        vec4 lg = brandLogoAfter(P, captionOrigin(0, A, h), h, brandW(0) * h) * HUD;
        hudOver(col, alpha, lg);
      }
    }
  }
#endif

  fragColor = finish(col, alpha, uv);
}
