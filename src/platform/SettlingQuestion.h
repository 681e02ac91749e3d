#pragma once
// A question that something else may settle while it stands (a write tried again in the
// background succeeds): while the box stands, `settled` is looked at every kSettleLookMs, and
// once it holds the box closes by itself and gives `settledResult`, as if the person had chosen
// it. A question settled before it is asked is not asked. Otherwise it is asked as MessageDlg
// asks (MessageBox.h), through the same layer.

#include "platform/MessageBox.h"

#include <functional>

constexpr int kSettleLookMs = 50;

int MessageDlgUntilSettled(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                           int defaultResult, const std::function<bool()>& settled,
                           int settledResult);
