#pragma once

class QDialog;

namespace wdconf {

// Runs the library's message box modally and returns its result. The real
// runner calls exec(); a test installs its own to answer without a person.
class IConfModalRunner
{
public:
    virtual ~IConfModalRunner() = default;
    virtual int Exec(QDialog &dialog) = 0;
};

// The runner in use. GUI thread.
IConfModalRunner &ConfModalRunner();
// Installs runner (not owned); null restores the real one.
void SetConfModalRunner(IConfModalRunner *runner);

} // namespace wdconf
