#pragma once

class TClassRegistry;

// Enters the browser, slide projector and media player components.
void RegisterMediaComponents(TClassRegistry& registry);
