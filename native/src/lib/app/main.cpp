/*
 * Entry point: run builds everything and ends the process itself.
 */
#include "lib/app/run.h"

int main() { lq::app::run(); }
