// Refused: a namespace alias at file scope.
namespace names = fixture_names;
