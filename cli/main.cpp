#include <cstdio>
int main() {
    std::puts("pellwin-cli: being built.");
    return 0;
}
