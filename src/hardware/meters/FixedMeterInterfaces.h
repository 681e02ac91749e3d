#pragma once
// Meter devices on a COM port with a fixed list of instruments: the Trumeter panel meters, the
// Sartorius balance and the HYGROSENS hand-held meters. Each is the COM multimeter with its own
// names, texts and decoders; everything else (stream, settings, run) is the multimeter's.

#include "hardware/meters/DmmInterface.h"

class TTrumeter : public TDMMInterface {
public:
    TV_CLASS_NAME(TTrumeter)
    static const TDeviceDescription Description;
    TTrumeter();
    int32_t NameToType(const QString& name) const override;
    void FillDeviceList(QStringList& list) const override;
    void getKonfigData() override;
};

class TSartoriusInterface : public TDMMInterface {
public:
    TV_CLASS_NAME(TSartoriusInterface)
    static const TDeviceDescription Description;
    TSartoriusInterface();
    int32_t NameToType(const QString& name) const override;
    void FillDeviceList(QStringList& list) const override;
    void getKonfigData() override;
};

class THygrotecInterface : public TDMMInterface {
public:
    TV_CLASS_NAME(THygrotecInterface)
    static const TDeviceDescription Description;
    THygrotecInterface();
    // The type of an instrument name; the hygrometer's for a name not in the list.
    int32_t NameToType(const QString& name) const override;
    void FillDeviceList(QStringList& list) const override;
    void getKonfigData() override;
};
