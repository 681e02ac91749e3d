#pragma once
// Registration of the Meilhaus cards: ME-4600, ME-630, the ME-1400, ME-1000 and ME-8100 port
// cards, ME-94/95/96 and the 8254 counter.

class TClassRegistry;

void RegisterMeilhausDevices(TClassRegistry& registry);
