#pragma once
// Registration of the I2C master block.

class TClassRegistry;

void RegisterI2cComponents(TClassRegistry& registry);
