// Builds the precompiled headers the test programs share (see
// tests/CMakeLists.txt); the program itself does nothing.
int main()
{
    return 0;
}
