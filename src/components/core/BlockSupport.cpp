/*
 * Builds settings dialogs from row callbacks and wraps a number format as one part of a
 * component's record. EditFields collects the component's fields, turns them into rows and runs
 * ShowSettings with them.
 */
#include "components/core/BlockSupport.h"

#include "core/model/Iobt.h"
#include "core/model/SettingsFields.h"
#include "ui/FieldRows.h"
#include "ui/Formats.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

namespace BlockSupport {

int ShowSettings(TIOBauteil& component, const std::function<void(TPropScrollbox&)>& addRows)
{
    TDefault_Dlg& dlg = Default_Dlg(component.GetLabel(), component.HelpContext);
    addRows(*dlg.PropScrollbox);
    return dlg.ExecuteWithOptions(component);
}

int EditFields(TIOBauteil& component)
{
    TSettingsFields fields;
    component.DescribeSettings(fields);
    TFieldRows rows(fields);
    const int result = ShowSettings(component, [&](TPropScrollbox& sheet) { rows.AddTo(sheet); });
    rows.Take();
    return result;
}

TSettingsRecord FormatField(TFormat& format, const QString& caption)
{
    // The callbacks hold the format by reference, so it has to outlive the returned record.
    TSettingsRecord record{.Write = [&format](TWriter& writer) { format.WriteData(writer); },
                           .Read = [&format](TReader& reader, uint8_t) { format.ReadData(reader); },
                           .AddRows = {},
                           .TakeRows = {}};
    // With an empty caption AddRows stays empty: the format is written and read but gets no row.
    if (!caption.isEmpty())
        record.AddRows = [&format, caption](TPropScrollbox& sheet) {
            sheet.AddFormatProp(caption, format);
        };
    return record;
}

} // namespace BlockSupport
