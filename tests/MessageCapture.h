// Test helper: collects message-box texts while in scope.
#pragma once
#include "base/MessageBox.h"
#include <string>
#include <vector>

struct MessageCapture {
    std::vector<std::string> texts;
    MessageBoxSink previous;
    int answer = IDOK;
    MessageCapture() {
        // The sink stores each text and returns answer, so a test sets answer before the code
        // under test asks; the destructor restores the sink it replaced.
        previous = SetMessageBoxSink([this](const std::string& t, unsigned) {
            texts.push_back(t);
            return answer;
        });
    }
    ~MessageCapture() { SetMessageBoxSink(previous); }
    // Gives an empty string when nothing has been captured.
    std::string last() const { return texts.empty() ? std::string() : texts.back(); }
};
