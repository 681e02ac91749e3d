// The header of Rows.cpp: a member that is a text, one that is a label.
class TRows {
    QString Title;
    TPlainLabel* NameLabel = nullptr;
};
