// A stand-in of the outside traceability library: the export's one C function. Each call is
// written to a file of its own under SAFETRACE_SIMULADO_PASTA ("url|usuario|senha", a line break,
// the XML, as received); the reply is SAFETRACE_SIMULADO_RESPOSTA ("OK" when unset).
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" __attribute__((visibility("default"))) const char*
envioXML(const char* url, const char* xml, const char* usuario, const char* senha) {
    static std::string resposta;
    if (const char* pasta = std::getenv("SAFETRACE_SIMULADO_PASTA")) {
        // The library is loaded for each call: the calls are numbered by the files already there.
        std::string nome;
        for (int i = 1;; ++i) {
            nome = std::string(pasta) + "/chamada_" + std::to_string(i) + ".txt";
            FILE* existe = std::fopen(nome.c_str(), "rb");
            if (!existe)
                break;
            std::fclose(existe);
        }
        if (FILE* f = std::fopen(nome.c_str(), "wb")) {
            std::fprintf(f, "%s|%s|%s\n%s", url, usuario, senha, xml);
            std::fclose(f);
        }
    }
    const char* r = std::getenv("SAFETRACE_SIMULADO_RESPOSTA");
    resposta = r ? r : "OK";
    return resposta.c_str();
}
