/*
 * Enters the general Modbus/TCP and RTU master classes and their eight function classes each into
 * the class registry handed in by the caller.
 */
#include "comm/modbus/RegisterModbus.h"

#include "comm/modbus/ModbusRtu.h"
#include "comm/modbus/ModbusTcp.h"
#include "hardware/framework/device/RegisterDevice.h"

// A new function class needs its own line here, besides its macro line in the header and the
// definition of its Description. The registry is passed on by reference and nothing is kept here.
void RegisterModbusDevices(TClassRegistry& registry)
{
    RegisterDevice<TModbusTCP>(registry);
    RegisterDevice<TModbus_ReadCoils>(registry);
    RegisterDevice<TModbus_ReadDiscreteInputs>(registry);
    RegisterDevice<TModbus_ReadRegs>(registry);
    RegisterDevice<TModbus_ReadInputRegs>(registry);
    RegisterDevice<TModbus_WriteSingleCoil>(registry);
    RegisterDevice<TModbus_WriteSingleReg>(registry);
    RegisterDevice<TModbus_WriteCoils>(registry);
    RegisterDevice<TModbus_WriteRegs>(registry);
    RegisterDevice<TModbusRTU>(registry);
    RegisterDevice<TModbusRTU_ReadCoils>(registry);
    RegisterDevice<TModbusRTU_ReadDiscreteInputs>(registry);
    RegisterDevice<TModbusRTU_ReadRegs>(registry);
    RegisterDevice<TModbusRTU_ReadInputRegs>(registry);
    RegisterDevice<TModbusRTU_WriteSingleCoil>(registry);
    RegisterDevice<TModbusRTU_WriteSingleReg>(registry);
    RegisterDevice<TModbusRTU_WriteCoils>(registry);
    RegisterDevice<TModbusRTU_WriteRegs>(registry);
}
