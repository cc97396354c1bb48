// Kest PinpointBox body. Boxes, panels and captions stay put on screen: the effect handles
// inertia itself, so the framework's generic displacement stays off.
// The call-out drawing is not in yet: the body passes the input through unchanged.
void main() {
  fragColor = texture(inputTexture, fxUV0);
}
