// Body of the test effect of the history, PRE and STATE passes: its main shows what those passes
// hand to the main pass, chosen by the `Probe` parameter. It mentions inertia, so the framework
// leaves its generic inertia off and the input reaches the passes undisplaced.

// PRE: its own coordinates.
vec4 fxPre(vec2 uv) { return vec4(uv, 0.25, 1.0); }

// STATE: r counts the passes (1/256 each, exact in half floats), g holds the last pass number.
vec4 fxState(vec2 uv) {
  vec4 s = stateAt(uv);
  return vec4(s.r + 1.0 / 256.0, float(stateIter) / 256.0, 0.0, 1.0);
}

// A texture size as bytes: width low, width high, height low, height high.
vec4 sizeBytes(ivec2 s) { return vec4(s.x & 255, s.x >> 8, s.y & 255, s.y >> 8) / 255.0; }

void main() {
  vec2 uv = fxUV0 / maxUV;
  int probe = int(Probe + 0.5);
  if (probe == 0) {
    fragColor = vec4(echoAt(0, uv).r, echoAt(1, uv).r, echoAt(2, uv).r, echoAt(3, uv).r);
  } else if (probe == 1) {
    fragColor = echoAge * 60.0 / 255.0;  // ages in frames of 1/60 s
  } else if (probe == 2) {
    fragColor = vec4(stateAt(uv).rg * 256.0 / 255.0, stateDt * 1000.0 / 255.0, float(echoCount) / 255.0);
  } else if (probe == 3) {
    fragColor = preAt(uv);
  } else if (probe == 4) {
    fragColor = sizeBytes(textureSize(preTex, 0));
  } else if (probe == 5) {
    fragColor = sizeBytes(textureSize(echoTex0, 0));
  } else {
    fragColor = sizeBytes(textureSize(stateTex, 0));
  }
}
