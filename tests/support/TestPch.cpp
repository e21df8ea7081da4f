// Builds the precompiled headers the test programs reuse (see
// tests/support/CMakeLists.txt); the program itself is never run.
int main()
{
    return 0;
}
