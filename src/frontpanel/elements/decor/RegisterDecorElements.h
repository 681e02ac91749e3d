#pragma once

class TElementRegistry;

// Enters the page decor: scale, label, frame, logo and area.
void RegisterDecorElements(TElementRegistry& registry);
