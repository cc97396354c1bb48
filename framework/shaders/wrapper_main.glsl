// Framework main: sets the effect's input coordinates and runs the effect body.
void main() {
  fxUV = i_uv;
  fxUV0 = i_uv;
  fxMainQor();
}
