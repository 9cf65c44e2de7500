#pragma once

namespace Validate
{
class Battery;

/** A group of checks that registers itself at start-up: define one at namespace scope in the
    file that holds the checks, and whatever tool links that file runs them.

        const Validate::Checks lifecycleChecks { 200, "lifecycle", [] (Battery& battery) { ... } };

    The function runs once per battery and calls Battery::check for each check, so that its
    tables (rates, sizes) can follow --quick. Groups run by order, then name; the order also
    numbers the checks, which a restart after a crash relies on, so it must not depend on
    link order. The harness's own groups take 500 (real time) and 600 (editor): a product
    numbers its groups around them. */
class Checks
{
public:
    using Declare = void (*) (Battery&);

    Checks (int order, const char* name, Declare declare);
    Checks (const Checks&) = delete;
    Checks& operator= (const Checks&) = delete;

    /** Declares every registered group's checks on the battery, in order. */
    static void declareAll (Battery&);
};
} // namespace Validate
