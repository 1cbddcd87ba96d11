#include <cstdio>
int main() {
    std::puts("Pellwin: the windows are being built.");
    return 0;
}
