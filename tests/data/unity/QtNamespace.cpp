// Refused: where Qt has no namespace, QT_BEGIN_NAMESPACE opens none.
QT_BEGIN_NAMESPACE
using fixture_names::Two;
QT_END_NAMESPACE
