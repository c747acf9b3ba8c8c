// A library without the traceability export's function.
extern "C" __attribute__((visibility("default"))) int outraFuncao() {
    return 0;
}
