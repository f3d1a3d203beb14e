// A game world with the system state and the dialogs' state, run in a fresh folder with a
// settings store of its own; the dialogs answer from an answers text set by the test.
#pragma once

#include "../system/System_Fixture.h"

#include "forms/Forms_State.h"

#include <memory>
#include <string>

namespace quarrow::test {

class FormsTest : public SystemTest {
  protected:
    void SetUp() override {
        SystemTest::SetUp();
        NewForms();
    }
    void TearDown() override {
        forms.reset();
        SystemTest::TearDown();
    }
    // A fresh dialogs' state in place of the one before (which goes first, as only the
    // newest may be current).
    void NewForms() {
        forms.reset();
        forms = std::make_unique<CForms>();
    }
    // The dialogs from now on answer from these lines of "answers.txt".
    void Answers(const std::string& text) { forms->answers.SetText("answers.txt", text); }

    std::unique_ptr<CForms> forms;
};

} // namespace quarrow::test
