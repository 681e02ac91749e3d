/*
 * Makes the I2C master component known to the registry it is given.
 */
#include "hardware/i2c/RegisterI2c.h"

#include "core/model/ClassRegistry.h"
#include "hardware/i2c/I2cMaster.h"

void RegisterI2cComponents(TClassRegistry& registry)
{
    registry.RegisterComponent<TBT_I2C_Master>();
}
