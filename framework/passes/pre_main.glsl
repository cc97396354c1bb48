void main() { fragColor = clamp(fxPre(i_uv / maxUV), vec4(-65000.0), vec4(65000.0)); }
