#include "startup.h"

int main() {
  quillmoor::run();
}
