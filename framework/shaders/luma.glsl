// Luminance of a colour (Rec. 601 weights): the one definition every framework program uses.
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
