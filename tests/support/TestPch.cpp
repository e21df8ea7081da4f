// Builds the precompiled headers the test programs and the widget benchmarks
// reuse (tests/support/CMakeLists.txt, bench/CMakeLists.txt); the program
// itself is never run.
int main()
{
    return 0;
}
