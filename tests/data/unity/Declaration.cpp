// Refused: a using-declaration at file scope.
using fixture_names::One;
