// Programs run against the stand-in host with the language's own functions: the value each
// returns and the message a function reported while it ran.
#pragma once

#include "Script_TestHost.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace quarrow::test {

struct RProgramCase {
    const char* program;
    const char* result;
    const char* error = ""; // the message reported while it ran, "" for none
};

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ErrorSettings().displayErrors = false;
        SetInstanceHost(&host);
        self = host.Add(0);
    }

    // The returned value; "compile: " or "error: " and the message for code that stops.
    std::string Run(const std::string& text) {
        CCode code(text, false);
        if (!code.Compile()) return "compile: " + Flat(LastCodeError());
        RValue result;
        if (!Execute(code, self, self, result)) return "error: " + Flat(LastCodeError());
        return FormatValue(result);
    }
    // The last reported message without its event header, CRs shown as "|".
    static std::string Reported() {
        if (!ErrorOccurred()) return "";
        const std::string& last = ErrorLast();
        size_t at = last.find("\r\n\r\n");
        return Flat(at == std::string::npos ? last : last.substr(at + 4));
    }
    // Each case from a fresh self and global scope.
    void Check(std::initializer_list<RProgramCase> cases) {
        for (const RProgramCase& c : cases) {
            ResetErrorState();
            self->vars.Clear();
            InitGlobals();
            EXPECT_EQ(Run(c.program), c.result) << c.program;
            EXPECT_EQ(Reported(), c.error) << c.program;
        }
    }

    CScriptState state{LanguageFunctions()};
    TestHost host;
    CInstance* self = nullptr;
};

} // namespace quarrow::test
