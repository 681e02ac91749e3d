#pragma once

class TElementRegistry;

// Enters the slide projector, media player and web browser element classes.
void RegisterMediaElements(TElementRegistry& registry);
