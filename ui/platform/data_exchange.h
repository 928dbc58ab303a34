#pragma once

#include <string>

namespace kavelo::platform {

class Dialog;

// One run of a dialog's data exchange: each call moves one value between a
// member and its control, in the direction of the run. A value that fails
// validation tells the user, puts the focus on its control and ends the run.
class DataExchange {
public:
    DataExchange(Dialog& dialog, bool saveAndValidate) : dialog_(dialog), saving_(saveAndValidate) {}

    bool saving() const { return saving_; }

    void Text(int id, std::string& value);
    void Int(int id, int& value);
    void Check(int id, int& value);
    // Only when saving: value must lie in lowest..highest.
    void IntRange(int id, int value, int lowest, int highest);

    // Shows the message and ends the run.
    [[noreturn]] void Fail(int id, const std::string& message);

private:
    Dialog& dialog_;
    bool saving_;
};

// Thrown by DataExchange::Fail, caught by Dialog::UpdateData.
struct DataExchangeFailure {};

}  // namespace kavelo::platform
