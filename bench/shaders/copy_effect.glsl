// A one-pass copy on the kit alone: the input drawn unchanged over the host framebuffer.
void main() { fragColor = texture(inputTexture, i_uv); }
