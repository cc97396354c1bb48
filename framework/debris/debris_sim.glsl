// Debris simulation, one fragment per piece (96 x 1): live pieces fly with drag and gravity,
// bounce off the body, the floor and the sides, tumble and age; dead pieces may be born on the
// moving silhouette where the effect drew. One pass writes all four state textures.
layout(location = 0) out vec4 s0Out;
layout(location = 1) out vec4 s1Out;
layout(location = 2) out vec4 s2Out;
layout(location = 3) out vec4 s3Out;

uniform sampler2D fxTex;      // this frame's effect output
uniform sampler2D physTex;    // rg body velocity (uv/s)
uniform sampler2D fieldTex;   // r mask, g small blur, b wide blur
uniform sampler2D motionTex;  // r motion history
uniform float useMotion;
uniform float dt;
uniform float amount;
uniform float inertia;
uniform float seed;
uniform float aspect;
uniform float mG, mTau, mInherit, mPop, mSpin, mLife, mSizeMin, mSizeMax, mSpawn, mDrip, mTurb, mSizeBy,
    mRest, mFric, mCollide, mFloor;

const int kCandidates = 24;
const float kGradStep = 0.004;  // uv offset of the field gradient

vec2 gradB(vec2 p) {
  return vec2(fxSample(fieldTex, p + vec2(kGradStep, 0.0)).b - fxSample(fieldTex, p - vec2(kGradStep, 0.0)).b,
              fxSample(fieldTex, p + vec2(0.0, kGradStep)).b - fxSample(fieldTex, p - vec2(0.0, kGradStep)).b);
}

void main() {
  int index = int(gl_FragCoord.x);
  float fi = float(index);
  ivec2 texel = ivec2(index, 0);
  vec4 S0 = texelFetch(s0Tex, texel, 0);
  vec4 S1 = texelFetch(s1Tex, texel, 0);
  vec4 S2 = texelFetch(s2Tex, texel, 0);
  vec4 S3 = texelFetch(s3Tex, texel, 0);
  vec2 pos = S0.xy, vel = S0.zw;
  float life = S1.x, grav = S1.y, angle = S1.z, spin = S1.w;
  float size = S2.x, phase = S2.y, spawned = 0.0;
  float lifeS = S2.w > 0.1 ? S2.w : 1.0;
  float z = S3.x, vz = S3.y, tilt = S3.z, tiltV = S3.w;

  if (life > 0.0) {
    // Exact drag-and-gravity step towards the terminal velocity; bigger pieces fall faster.
    float sizeMid = (mSizeMin + mSizeMax) * 0.5;
    float tau = mTau * clamp(size / max(sizeMid, 1e-4), 0.35, 2.8);
    float k = exp(-dt / tau);
    vec2 gv = vec2(0.0, -grav * tau);
    vec2 vOld = vel;
    vel = gv + (vOld - gv) * k;
    vel += vec2(h21(vec2(fi, seed)) - 0.5, h21(vec2(seed, fi + 5.0)) - 0.5) * mTurb * vec2(1.0 / aspect, 1.0) *
           sqrt(dt) * 4.0;
    pos += gv * dt + (vOld - gv) * tau * (1.0 - k);
    float age = (1.0 - life) * mLife;

    // Body: bounce off the moving surface (in aspect space), then push out along the normal.
    if (mCollide > 0.0 && age > 0.08 && abs(z) < 0.28) {
      vec4 Fc = fxSample(fieldTex, pos);
      if (Fc.r > 0.5) {
        vec2 g = gradB(pos);
        vec2 gP = vec2(g.x / aspect, g.y);
        if (length(gP) > 1e-6) {
          vec2 n = -gP / length(gP);
          vec2 vP = vec2(vel.x * aspect, vel.y);
          vec2 bP = fxSample(physTex, pos).rg * 1.6;
          bP.x *= aspect;
          vec2 vr = vP - bP;
          float vn = dot(vr, n);
          if (vn < 0.0) {
            vec2 vt = vr - vn * n;
            float r = mRest * mCollide;
            float fr = mFric * mCollide;
            vr = -r * vn * n + vt * (1.0 - fr);
            spin += (vt.x * n.y - vt.y * n.x) * 40.0 * fr;
            tiltV += abs(vn) * 6.0 * fr;
            vel = vec2((bP + vr).x / aspect, (bP + vr).y);
          }
          float pen = max((Fc.g - 0.5) * 0.03, 0.0) + 0.004;
          pos += vec2(n.x / aspect, n.y) * pen * mCollide;
        }
      }
    }

    // Floor: bounce, settle, slide to a stop and lie down flat.
    if (mFloor > 0.5 && mCollide > 0.0 && grav > 0.05) {
      float fy = 0.03 + size * 0.5;
      if (pos.y < fy) {
        pos.y = fy;
        if (vel.y < 0.0) {
          vel.y = -vel.y * mRest;
          if (vel.y < 0.06) vel.y = 0.0;
          vel.x *= 1.0 - mFric * 0.7;
          spin *= 0.4;
          tiltV *= 0.3;
        }
        vel.x *= exp(-dt * 6.0 * mFric);
        tilt = mix(tilt, floor(tilt / 3.14159 + 0.5) * 3.14159, 0.25);
      }
    }

    // Side walls.
    if (mCollide > 0.0) {
      if (pos.x < 0.0 && vel.x < 0.0) {
        pos.x = 0.0;
        vel.x = -vel.x * mRest;
      }
      if (pos.x > 1.0 && vel.x > 0.0) {
        pos.x = 1.0;
        vel.x = -vel.x * mRest;
      }
    }

    vz *= k;
    z = clamp(z + vz * dt, -1.1, 3.0);
    angle += spin * dt;
    spin *= exp(-dt / 1.5);
    tilt += tiltV * dt;
    tiltV *= exp(-dt / 2.0);
    life -= dt / (mLife * lifeS);
    if (pos.x < -0.2 || pos.x > 1.2 || pos.y < -0.2 || pos.y > 1.35) life = 0.0;
  } else {
    life = 0.0;
    if (h21(vec2(fi, seed)) < min(amount * 0.6 * mSpawn, 0.95)) {
      for (int k = 0; k < kCandidates; ++k) {
        float fk = float(k);
        vec2 c = vec2(h21(vec2(fi * 1.37 + fk, seed * 1.1)), h21(vec2(fk * 2.11 + fi, seed * 1.7 + 3.0)));
        vec2 bv = fxSample(physTex, c).rg * 1.6;
        float speed = length(bv * vec2(aspect, 1.0));
        float edge = 1.0 - abs(fxSample(fieldTex, c).b - 0.5) * 2.0;
        float mot = useMotion > 0.5 ? fxSample(motionTex, c).r : 1.0;
        // Only near the silhouette, where it moves and where the effect drew.
        if (edge < 0.35 || mot < 0.3 || fxSample(fxTex, c).a < 0.6) continue;
        vec2 g = gradB(c);
        vec2 nout = length(g) > 1e-5 ? -g / length(g) : vec2(0.0);
        // A drip hangs off the underside of a slow body.
        bool drip = mDrip > 0.0 && nout.y < -0.55 && speed < 0.15;
        if (speed < 0.15 && !drip) continue;
        if (drip && h21(vec2(fi + 3.0, seed * 2.3)) > 0.25) continue;

        vec4 hh = vec4(h21(vec2(fi, seed + 7.0)), h21(vec2(fi + 9.0, seed)), h21(vec2(seed, fi * 3.0)),
                       h21(vec2(seed * 0.7, fi + 11.0)));
        float strong = smoothstep(0.15, 1.2, speed);
        vec2 carried = bv * mInherit * inertia;
        pos = c;
        vel = drip ? vec2(0.0, -0.05)
                   : carried + nout * (mPop * (0.6 + 0.8 * hh.z) * (0.5 + strong)) * vec2(1.0 / aspect, 1.0) * inertia +
                         (hh.xy - 0.5) * vec2(0.14 / aspect, 0.14) * (0.5 + strong);
        z = 0.0;
        vz = drip ? 0.0 : (hh.w - 0.5) * 2.0 * (mPop * 1.8 + 0.15) * (0.4 + strong) * inertia;
        life = 1.0;
        grav = (mG >= 0.0 && mG < 0.5) ? 0.02 + 0.12 * hh.x : mG * (0.8 + 0.4 * hh.x);
        angle = 0.0;
        spin = (hh.y - 0.5) * 2.0 * mSpin * (0.5 + strong);
        tilt = 0.0;
        tiltV = (hh.z - 0.5) * 2.0 * (mSpin * 1.2 + 0.4) * (0.4 + strong);
        float sMid = (mSizeMin + mSizeMax) * 0.5;
        float sizeTo = mSizeBy >= 0.0 ? mSizeMax : mSizeMin;
        size = mix(sMid, sizeTo, strong * abs(mSizeBy)) * (0.65 + 0.7 * hh.z) * exp((hh.w - 0.5) * 1.9);
        size = clamp(size, mSizeMin * 0.4, mSizeMax * 2.0);
        // Light pieces are flung harder.
        float massK = clamp(size / max(sMid, 1e-4), 0.4, 2.5);
        if (!drip) vel = (vel - carried) / sqrt(massK) + carried * (0.7 + 0.6 * fract(hh.y * 5.3));
        lifeS = 0.6 + 0.8 * fract(hh.x * 7.31 + hh.w);
        phase = hh.x * 97.0;
        spawned = 1.0;
        break;
      }
    }
  }

  s0Out = vec4(pos, vel);
  s1Out = vec4(max(life, 0.0), grav, angle, spin);
  s2Out = vec4(size, phase, spawned, lifeS);
  s3Out = vec4(z, vz, tilt, tiltV);
}
