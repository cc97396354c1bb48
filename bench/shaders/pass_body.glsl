// A framework effect body that draws its input unchanged, so that a frame costs the framework's
// passes and one copy.
void main() { fragColor = texture(inputTexture, fxUV0); }
