/*
 * Passes the command line, without the program's name, to run, which never returns.
 */
#include "startup.h"

int main(int argc, char** argv) {
  quillmoor::run(quillmoor::arguments_of(argc, argv));
}
