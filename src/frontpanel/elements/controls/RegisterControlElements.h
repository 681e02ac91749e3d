#pragma once

class TElementRegistry;

// Enters the operating elements: switch, knobs, sliders, hexadecimal input, joystick and thumbwheel.
void RegisterControlElements(TElementRegistry& registry);
