#pragma once
// Spell checking in the user's languages, where a dictionary for them is installed.

namespace shell::gtk {

// Turns spell checking on for every web view, in the locale's languages that have a spelling
// dictionary; with none, it stays off rather than underline every word as wrong.
void enable_spelling();

}  // namespace shell::gtk
