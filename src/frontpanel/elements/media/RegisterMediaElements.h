#pragma once

class TElementRegistry;

// Enters the slide projector, media player and web browser elements.
void RegisterMediaElements(TElementRegistry& registry);
