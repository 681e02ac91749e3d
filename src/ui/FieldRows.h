#pragma once
// The settings rows of a field list (core/model/SettingsFields.h): each row is bound to a copy
// of its member (a number as its text), and Take writes back the copies the person changed.

#include <QString>
#include <cstdint>
#include <vector>

class TPropScrollbox;
class TSettingsFields;

class TFieldRows {
public:
    // The copies are taken now; the list must outlive the rows.
    explicit TFieldRows(const TSettingsFields& fields);
    TFieldRows(const TFieldRows&) = delete;
    TFieldRows& operator=(const TFieldRows&) = delete;

    // The rows, in the list's order.
    void AddTo(TPropScrollbox& sheet);
    // The value of every row the person changed into its member; an untouched row leaves its
    // member as it is now (a run may have changed it meanwhile, and a number keeps the exact
    // value behind its text). A number text that does not parse gives what the shared number
    // reader gives; a choice box left without a choice keeps the member (the choice row's own
    // rule).
    void Take() const;

private:
    struct TCopy {
        QString text;
        QString text2;  // a range's maximum
        int32_t number = 0;
        bool flag = false;
    };
    const TSettingsFields& m_fields;
    std::vector<TCopy> m_copies;  // one per field; the rows keep addresses into it
    std::vector<TCopy> m_shown;   // the copies as the rows were given them
};
