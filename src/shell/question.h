// SPDX-License-Identifier: MIT
// A small question over the window in the launcher's look: a sentence and two buttons, the
// safe answer focused. Used where one press would otherwise change much at once.
#pragma once

namespace zephr {

enum class Answer { None, Yes, No };

// Asks the question `id` from the next frame on; same id stack as question() below.
void open_question(const char* id);
// Draws question `id` while it is open. Escape and the gamepad's east button answer No, as
// does `no_label`; only `yes_label` answers Yes. The question closes with its answer.
Answer question(const char* id, const char* text, const char* yes_label, const char* no_label);

}  // namespace zephr
