#pragma once
// The front panel's window drawn through the graphics card from the start, so that a web
// browser element can join it without Qt making the window anew.

class QWidget;

// Called on a window before its native window exists. Where the web browser's module lies beside
// the program and the window system draws widgets through OpenGL (X11, Wayland), window gets a
// hidden child that draws into a texture, which makes Qt create the native window with the
// surface the browser's view needs. Without it, the first view that joins makes Qt destroy the
// native window and create another: a new window id that has lost its owner, its place and its
// maximised state. Elsewhere nothing changes, and a program without the module keeps drawing
// its panel without OpenGL.
void PrepareTextureSurface(QWidget& window);
