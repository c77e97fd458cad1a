#include "lib/run.h"

int main() { lq::app::run(); }
