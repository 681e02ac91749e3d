/*
 * Holds the program's single binding to the library and the range tables that pair each input
 * range's text with its gain code and voltage.
 */
#include "hardware/mcc/CbwLibrary.h"

TCbwLibrary& CbwLib()
{
    // Constructed at the first call, then shared by every caller.
    static TCbwLibrary library;
    return library;
}

bool LoadCbwLibrary()
{
    return CbwLib().Load();
}

const std::array<TCbwRange, 8>& PmdRanges()
{
    // Pins keep the row number, so the order must stay: row 2 is 5 V with gain code 0.
    static const std::array<TCbwRange, 8> ranges{{{"+/- 20.0 V", 15, 20.0},
                                                  {"+/- 10.0 V", 1, 10.0},
                                                  {"+/- 5.00 V", 0, 5.0},
                                                  {"+/- 4.00 V", 16, 4.0},
                                                  {"+/- 2.50 V", 2, 2.5},
                                                  {"+/- 2.00 V", 14, 2.0},
                                                  {"+/- 1.25 V", 3, 1.25},
                                                  {"+/- 1.00 V", 4, 1.0}}};
    return ranges;
}

const std::array<TCbwRange, 4>& Pmd1608Ranges()
{
    static const std::array<TCbwRange, 4> ranges{
        {{"+/- 10 V", 1, 10.0}, {"+/- 5 V", 0, 5.0}, {"+/- 2 V", 14, 2.0}, {"+/- 1 V", 4, 1.0}}};
    return ranges;
}
