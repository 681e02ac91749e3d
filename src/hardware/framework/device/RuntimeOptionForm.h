#pragma once
// A device's own settings form that carries the check box "Zur Laufzeit einstellbar" itself,
// where the generic settings dialog gets a row for it. The hardware component shows and sets
// the box before the form opens and takes its state after OK.

class QCheckBox;

class TRuntimeOptionForm {
public:
    virtual ~TRuntimeOptionForm() = default;
    virtual QCheckBox* RuntimeOptionBox() = 0;
};
