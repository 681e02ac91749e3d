#pragma once
// The front panel's window is drawn without OpenGL until a web browser element's view comes
// into it: the view draws into a texture, which needs its window drawn through OpenGL, and that
// would make every front panel carry a graphics context (in software on a machine without
// graphics hardware) for every repaint.

class QWidget;

// Called before a view that draws into a texture joins window (a top-level widget). From then on
// window is drawn through OpenGL where the window system draws widgets that way (X11, Wayland);
// elsewhere nothing changes. Qt decides a window's surface when it makes the native window: a
// window not yet made is simply made for OpenGL; one that exists is made anew by Qt, and it gets
// back what the old one had: its owner (the window it is a tool window of), its place, its state
// and whether it was shown and active. Once is enough: the window stays drawn through OpenGL.
void PrepareTextureSurface(QWidget& window);

// Whether PrepareTextureSurface ran on window.
bool TextureSurfacePrepared(const QWidget& window);
