// The point-of-sale coupon operations exported to the front end that loads the module: one
// console per front end (its own connection and manager settings), each operation's failure
// handed back as a result and a text, never as an exception leaving the module.

#include "edocs/cupom/ConsultasCupom.h"
#include "edocs/cupom/OperacoesCupom.h"
#include "module/InterfaceCupom.h"
#include "platform/ui/Dialogs.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <deque>

using edocs::cupom::CorFita;

namespace {

// The front end's rich-text memo as the operations' log.
class FitaMemo final : public edocs::cupom::Fita {
public:
    // The memo is borrowed: this object neither creates nor deletes it, so the widget must outlive
    // the operation that writes to it.
    explicit FitaMemo(QTextEdit* memo)
        : m_memo(memo) {}

    QString Conteudo() const override { return m_memo->toHtml(); }

    // Loads the stored HTML into a scratch document and inserts the memo's rich text at its end,
    // so the colours and bold of both parts survive. The memo itself is not changed; an empty
    // stored text yields just the memo's content.
    QString AnexaA(const QString& armazenado) const override {
        QTextDocument buffer;
        buffer.setHtml(armazenado);
        QTextCursor c(&buffer);
        c.movePosition(QTextCursor::End);
        c.insertFragment(QTextDocumentFragment(m_memo->document()));
        return buffer.toHtml();
    }

    void Linha(const QString& texto) override {
        // A cursor of its own on the document, so writing at the end leaves the widget's caret and
        // selection state to the widget.
        QTextCursor c(m_memo->document());
        c.movePosition(QTextCursor::End);
        // A new block goes before a line rather than after it: the first line of an empty memo
        // gets no blank line above it, and the log never ends in an empty paragraph of its own
        // making.
        if (!m_memo->document()->isEmpty())
            c.insertBlock();
        // The format is passed explicitly; otherwise the text would take on the format of whatever
        // precedes the cursor.
        c.insertText(texto, m_formato);
    }

    // Changes the format kept for later lines; lines already written keep theirs. The choice holds
    // until the next call, so a caller must ask for Normal to end a coloured stretch.
    void Cor(CorFita cor) override {
        m_formato.setForeground(cor == CorFita::Sucesso ? QColor(Qt::darkGreen)
                                : cor == CorFita::Falha ? QColor(Qt::red)
                                                        : QColor(Qt::black));
        m_formato.setFontWeight(cor == CorFita::Normal ? QFont::Normal : QFont::Bold);
    }

private:
    QTextEdit* m_memo;
    // Lives as long as this wrapper. Since fita() builds a new wrapper for each exported call, a
    // colour set by one operation does not carry over to the next.
    QTextCharFormat m_formato;
};

// Derives from std::exception so that executa catches it in its first handler and keeps its text
// like any other failure of an operation.
class Recusa : public std::exception {
public:
    const char* what() const noexcept override { return "O memo informado não é um memo de texto."; }
};

} // namespace

// The handle a front end holds: the operations object, the last failure's text and the texts
// handed out by the last result. Exported functions run their work through executa, which resets
// the last two, so strings returned through a handle last until its next operation or its release.
struct TF_eDocNFCe {
    TF_eDocNFCe() {
        // The three callbacks are set before the handle is given out, so no operation can run
        // without them. They capture nothing and therefore do not depend on the handle's address.
        edoc.avisa = [](const QString& aviso) {
            ui::MessageDlg(aviso, ui::mtWarning, ui::mbOK);
        };
        edoc.mostraErro = [](const QString& erro) {
            ui::MessageDlg(erro, ui::mtError, ui::mbOK);
        };
        // Yes is the sole answer that confirms; No, or any other way of closing the box, gives
        // false.
        edoc.confirma = [](const QString& pergunta) {
            return ui::MessageDlg(pergunta, ui::mtConfirmation, ui::mbYes | ui::mbNo) == ui::mrYes;
        };
    }
    edocs::cupom::CupomEDoc edoc;
    // UTF-8, empty after a successful operation. UltimoErroNFCe returns a pointer into it, which
    // the next executa invalidates.
    QByteArray erro;
    // A deque grows at its end without relocating the elements already there, so pointers taken
    // for the first fields of a result stay good while the later ones are added.
    std::deque<QByteArray> textos; // the texts of the last result

    // Keeps a UTF-8 copy and returns its null-terminated data. The handle owns the memory: the
    // front end must not free it, and must copy what it needs beyond the next operation.
    const char* guarda(const QString& s) {
        textos.push_back(s.toUtf8());
        return textos.back().constData();
    }

    // Runs one operation: 0, or 1 with the failure's text kept.
    template <class F> int executa(F&& f) {
        // The boundary no exception may cross, since the callers use C linkage. `f` must not start
        // another executa on the same handle: that would clear the texts already stored for the
        // outer result.
        try {
            erro.clear();
            // Cleared before the work, not after it, so the texts of the finished operation remain
            // readable once the function has returned.
            textos.clear();
            f();
            return 0;
        } catch (const std::exception& e) {
            erro = edocs::cupom::TextoDoErro(e).toUtf8();
        } catch (...) {
            // Reached by something thrown that is not a std::exception; it carries no text to
            // read, so a fixed one stands in and the caller still finds an error message.
            erro = "Falha desconhecida.";
        }
        return 1;
    }
};

namespace {

QString texto(const char* s) {
    // A null pointer is accepted and becomes a null QString, so a front end may leave out a text
    // argument. Other input is read as UTF-8.
    return s ? QString::fromUtf8(s) : QString();
}

// The memo the front end passed: none, or a text memo; anything else is refused.
std::unique_ptr<FitaMemo> fita(QObject* mmFita) {
    // No memo is a valid choice and gives a null log. Callers pass `.get()` of the temporary,
    // which lives until the end of the full expression: the log is valid for the whole operation
    // and destroyed right after it.
    if (!mmFita)
        return nullptr;
    // The cast checks the object's real class, so a subclass of QTextEdit passes and another kind
    // of widget gives null. Call this inside executa, which turns the refusal into result 1.
    auto* memo = qobject_cast<QTextEdit*>(mmFita);
    if (!memo)
        throw Recusa();
    return std::make_unique<FitaMemo>(memo);
}

edocs::cupom::TTipoEnvioNFCe tipoEnvio(int t) {
    // 1 selects TeNFE and 2 TeCFE; any other number, 0 and negatives included, falls back to
    // teNFCE.
    return t == 1   ? edocs::cupom::TTipoEnvioNFCe::TeNFE
           : t == 2 ? edocs::cupom::TTipoEnvioNFCe::TeCFE
                    : edocs::cupom::TTipoEnvioNFCe::teNFCE;
}

// Flattens a result into the C structure, with its texts owned by the handle. It must run inside
// executa, which has emptied the previous texts. A null `out` drops the result, though the
// operation has already run by then.
void copia(TF_eDocNFCe* h, const edocs::TRetornoManager& r, TRetornoManagerNFCe* out) {
    if (!out)
        return;
    out->id_documento = edocs::cupom::ChaveParaFrenteCaixa(r.id_documento);
    out->protocolo = h->guarda(r.protocolo);
    out->chaveAcesso = h->guarda(r.chaveAcesso);
    out->digitoChaveAcesso = h->guarda(r.digitoChaveAcesso);
    out->codigoRetorno = h->guarda(r.codigoRetorno);
    out->descricaoRetorno = h->guarda(r.descricaoRetorno);
    out->situacao = h->guarda(r.situacao);
    out->descricaoSituacao = h->guarda(r.descricaoSituacao);
    out->eMailEnviado = h->guarda(r.eMailEnviado);
    out->destinatariosEmail = h->guarda(r.destinatariosEmail);
    out->descricaoFormaEmissao = h->guarda(r.descricaoFormaEmissao);
    out->dataCancelamento = h->guarda(r.dataCancelamento);
    out->dataAutorizacao = h->guarda(r.dataAutorizacao);
    out->numero_documento = h->guarda(r.numero_documento);
    out->serie_documento = h->guarda(r.serie_documento);
    out->protocoloCancelamento = h->guarda(r.protocoloCancelamento);
    out->xmlDestinatario = h->guarda(r.xmlDestinatario);
    out->retorno_completo = h->guarda(r.retorno_completo);
}

void copia(TF_eDocNFCe* h, const edocs::TStatusNFCe& s, TStatusNFCeC* out) {
    if (!out)
        return;
    out->Ambiente = h->guarda(s.Ambiente);
    out->SitScan = h->guarda(s.SitScan);
    out->SitSefaz = h->guarda(s.SitSefaz);
    // Copied by value, so unlike the texts above it stays valid after the next operation.
    out->Modo = s.Modo;
}

} // namespace

// C linkage keeps the plain function name for lookup at load time, which also rules out
// overloading an exported name; default visibility exports it even when the build hides symbols.
#define XELPA_EXPORTA extern "C" __attribute__((visibility("default")))

// Returns null on failure, and there is then no handle to ask for a text. Each handle is
// independent and must be given back through LiberarEDocNFCe.
XELPA_EXPORTA TF_eDocNFCe* CriarEDocNFCe() {
    try {
        return new TF_eDocNFCe();
    } catch (...) {
        return nullptr;
    }
}

// Null is harmless. Releasing also frees the error text and the result strings obtained through
// this handle.
XELPA_EXPORTA void LiberarEDocNFCe(TF_eDocNFCe* h) {
    try {
        delete h;
    } catch (...) {
    }
}

// Does not go through executa, so reading the error neither clears it nor touches the result
// texts. A null handle gives an empty string, which means a result of 1 without text can come from
// a missing handle.
XELPA_EXPORTA const char* UltimoErroNFCe(TF_eDocNFCe* h) {
    return h ? h->erro.constData() : "";
}

XELPA_EXPORTA int setarParametrosEDocNFCe(TF_eDocNFCe* h, int empresa, int tipoConexao, double Sequencial_PDV,
                                          int Origem_Envio_log) {
    if (!h)
        return 1;
    return h->executa([&] {
        // tipoConexao 0 selects tcBDE and any other value tcDBE. For the origin, 1 is the manager,
        // 2 the sending thread, and the rest, such as 0 or 3, the point of sale.
        h->edoc.setarParametrosEDocNFCe(
            empresa, tipoConexao == 0 ? edocs::cupom::TTipoConexao::tcBDE : edocs::cupom::TTipoConexao::tcDBE,
            core::Chave::DoNumero(Sequencial_PDV),
            Origem_Envio_log == 1   ? edocs::cupom::TOrigemEnvio_Log::oeGerenciadoreDOC
            : Origem_Envio_log == 2 ? edocs::cupom::TOrigemEnvio_Log::oeThreadEnvio
                                    : edocs::cupom::TOrigemEnvio_Log::oePDV);
    });
}

XELPA_EXPORTA int RegistrarLogNFCe(TF_eDocNFCe* h, const char* Ocorrencia, QObject* mmFita, double idCupom) {
    if (!h)
        return 1;
    return h->executa([&] {
        h->edoc.RegistrarLogNFCe(texto(Ocorrencia), fita(mmFita).get(), core::Chave::DoNumero(idCupom));
    });
}

XELPA_EXPORTA int ConsultarNFCe(TF_eDocNFCe* h, double id_Cupom, const char* chave_Acesso, QObject* mmFita,
                                int TipoEnvio, TRetornoManagerNFCe* retorno) {
    if (!h)
        return 1;
    return h->executa([&] {
        // The operation is an argument of copia, so it finishes first; if it throws, copia never
        // starts and `retorno` keeps its former content.
        copia(h,
              h->edoc.ConsultarNFCe(core::Chave::DoNumero(id_Cupom), texto(chave_Acesso), fita(mmFita).get(),
                                    tipoEnvio(TipoEnvio)),
              retorno);
    });
}

XELPA_EXPORTA int ResolverNFCe(TF_eDocNFCe* h, double id_cupom, const char* chave_Acesso, QObject* mmFita,
                               int TipoEnvio, const char** resposta) {
    if (!h)
        return 1;
    return h->executa([&] {
        const QString r = h->edoc.ResolverNFCe(core::Chave::DoNumero(id_cupom), texto(chave_Acesso),
                                               fita(mmFita).get(), tipoEnvio(TipoEnvio));
        // Written after the operation succeeds: on result 1 the caller's pointer is left as it was
        // and must not be read as an answer.
        if (resposta)
            *resposta = h->guarda(r);
    });
}

XELPA_EXPORTA int DescartarNFCe(TF_eDocNFCe* h, double id_cupom, const char* chave_Acesso, QObject* mmFita,
                                int TipoEnvio) {
    if (!h)
        return 1;
    return h->executa([&] {
        h->edoc.DescartarNFCe(core::Chave::DoNumero(id_cupom), texto(chave_Acesso), fita(mmFita).get(),
                              tipoEnvio(TipoEnvio));
    });
}

XELPA_EXPORTA int ConsultarStatusNFCe(TF_eDocNFCe* h, QObject* mmFita, TStatusNFCeC* status) {
    if (!h)
        return 1;
    return h->executa([&] { copia(h, h->edoc.ConsultarStatusNFCe(fita(mmFita).get()), status); });
}

XELPA_EXPORTA int ConsultarStatusNFe(TF_eDocNFCe* h, QObject* mmFita, TStatusNFCeC* status) {
    if (!h)
        return 1;
    return h->executa([&] { copia(h, h->edoc.ConsultarStatusNFe(fita(mmFita).get()), status); });
}

XELPA_EXPORTA int ValidarStatusNFCe(TF_eDocNFCe* h, const char* retorno, TStatusNFCeC* status) {
    if (!h)
        return 1;
    // Calls a free function on the text given, not the handle's operations object; the handle
    // serves for the error and to own the status texts.
    return h->executa([&] { copia(h, edocs::ValidarStatusNFCe(texto(retorno)), status); });
}

XELPA_EXPORTA int TratarRejeicaoManagerNFCe(TF_eDocNFCe* h, const char* retorno, double idCupom) {
    if (!h)
        return 1;
    return h->executa(
        [&] { h->edoc.TratarRejeicaoManagerNFCe(texto(retorno), core::Chave::DoNumero(idCupom)); });
}

XELPA_EXPORTA int GravarXMLRetornoSefaz(TF_eDocNFCe* h, const char* XMLEnvio_RetornadoSEFAZ,
                                        const char* RetornoSEFAZ, double id_cupom) {
    if (!h)
        return 1;
    return h->executa([&] {
        h->edoc.GravarXMLRetornoSefaz(texto(XMLEnvio_RetornadoSEFAZ), texto(RetornoSEFAZ),
                                      core::Chave::DoNumero(id_cupom));
    });
}

namespace {

edocs::TFormaEmissao formaEmissao(int codigo, const char* descricao, const char* motivo) {
    // The code is narrowed to 16 bits, so it must lie between -32768 and 32767; 65537, for
    // instance, would arrive as 1.
    return edocs::TFormaEmissao{static_cast<qint16>(codigo), texto(descricao), texto(motivo)};
}

} // namespace

// Two separate answers: the return value says whether the operation ran without an exception,
// `resultado` what it reported. A send reported as false gives return 0, `resultado` 0 and no
// error text; an exception gives 1 and leaves `resultado` unwritten.
XELPA_EXPORTA int EnviarNFCe(TF_eDocNFCe* h, double idCupom, QObject* mmFita, int codigo,
                             const char* descricao, const char* MotivoContingencia, int TipoEnvio,
                             int* resultado) {
    if (!h)
        return 1;
    return h->executa([&] {
        const bool ok =
            h->edoc.EnviarNFCe(core::Chave::DoNumero(idCupom), fita(mmFita).get(),
                               formaEmissao(codigo, descricao, MotivoContingencia), tipoEnvio(TipoEnvio));
        if (resultado)
            *resultado = ok ? 1 : 0;
    });
}

// Answers in the same two ways as EnviarNFCe. `docPendente` is handed on as the number received,
// not reduced to yes or no.
XELPA_EXPORTA int ReenviarNFCe(TF_eDocNFCe* h, double idCupom, QObject* mmFita, int codigo,
                               const char* descricao, const char* MotivoContingencia, const char* UserName,
                               int TipoEnvio, int docPendente, int* resultado) {
    if (!h)
        return 1;
    return h->executa([&] {
        const bool ok = h->edoc.ReenviarNFCe(core::Chave::DoNumero(idCupom), fita(mmFita).get(),
                                             formaEmissao(codigo, descricao, MotivoContingencia),
                                             texto(UserName), tipoEnvio(TipoEnvio), docPendente);
        if (resultado)
            *resultado = ok ? 1 : 0;
    });
}

// The operation's return value is the whole answer here: 0 means that no exception was thrown,
// otherwise the reason is in UltimoErroNFCe.
XELPA_EXPORTA int CancelarNFCe(TF_eDocNFCe* h, double id_Cupom, const char* chave_Acesso,
                               const char* Justificativa, QObject* mmFita, const char* UserName,
                               int TipoEnvio) {
    if (!h)
        return 1;
    return h->executa([&] {
        h->edoc.CancelarNFCe(core::Chave::DoNumero(id_Cupom), texto(chave_Acesso), texto(Justificativa),
                             fita(mmFita).get(), texto(UserName), tipoEnvio(TipoEnvio));
    });
}

XELPA_EXPORTA int InutilizarNFCe(TF_eDocNFCe* h, const char* Serie, const char* NotaIni, const char* NotaFin,
                                 const char* motivo, int MostrarExcecao, int TipoEnvio,
                                 TRetornoManagerNFCe* retorno) {
    if (!h)
        return 1;
    return h->executa([&] {
        // Series and numbers travel as text, so leading zeros reach the operation intact. Any
        // nonzero MostrarExcecao counts as true.
        copia(h,
              h->edoc.InutilizarNFCe(texto(Serie), texto(NotaIni), texto(NotaFin), texto(motivo),
                                     MostrarExcecao != 0, tipoEnvio(TipoEnvio)),
              retorno);
    });
}

XELPA_EXPORTA int ImprimirNFCe(TF_eDocNFCe* h, const char* chave_acesso, QObject* mmFita) {
    if (!h)
        return 1;
    return h->executa([&] { h->edoc.ImprimirNFCe(texto(chave_acesso), fita(mmFita).get()); });
}

XELPA_EXPORTA int PreviewNFCe(TF_eDocNFCe* h, const char* chave_acesso, QObject* mmFita) {
    if (!h)
        return 1;
    return h->executa([&] { h->edoc.PreviewNFCe(texto(chave_acesso), fita(mmFita).get()); });
}

XELPA_EXPORTA int EnviarEmailNFCe(TF_eDocNFCe* h, double idCupom, const char* Emails,
                                  const char* Chave_Acesso, QObject* mmFita, int TipoEnvio) {
    if (!h)
        return 1;
    return h->executa([&] {
        h->edoc.EnviarEmailNFCe(core::Chave::DoNumero(idCupom), texto(Emails), texto(Chave_Acesso),
                                fita(mmFita).get(), tipoEnvio(TipoEnvio));
    });
}

// The access key comes before the memo and the coupon id, unlike ConsultarNFCe; with C linkage the
// loader gets no check of the argument order.
XELPA_EXPORTA int RecuperarXMLNFCe(TF_eDocNFCe* h, const char* chave_acesso, QObject* mmFita, double id_Cupom,
                                   int TipoEnvio) {
    if (!h)
        return 1;
    return h->executa([&] {
        h->edoc.RecuperarXMLNFCe(texto(chave_acesso), fita(mmFita).get(), core::Chave::DoNumero(id_Cupom),
                                 tipoEnvio(TipoEnvio));
    });
}

// Hands back the full return structure, where EnviarNFCe gives a yes or no. Its texts follow the
// same lifetime: copy them before the next operation on the handle.
XELPA_EXPORTA int EnviarCFeSAT(TF_eDocNFCe* h, double id_Cupom, QObject* mmFita, int codigo,
                               const char* descricao, const char* MotivoContingencia, int TipoEnvio,
                               TRetornoManagerNFCe* retorno) {
    if (!h)
        return 1;
    return h->executa([&] {
        copia(h,
              h->edoc.EnviarCFeSAT(core::Chave::DoNumero(id_Cupom), fita(mmFita).get(),
                                   formaEmissao(codigo, descricao, MotivoContingencia), tipoEnvio(TipoEnvio)),
              retorno);
    });
}

// Reports through `resultado` like ReenviarNFCe, but takes no pending-document argument, so the
// two signatures are not interchangeable for a front end that loads them by name.
XELPA_EXPORTA int ReenviarCFe(TF_eDocNFCe* h, double idCupom, QObject* mmFita, int codigo,
                              const char* descricao, const char* MotivoContingencia, const char* UserName,
                              int TipoEnvio, int* resultado) {
    if (!h)
        return 1;
    return h->executa([&] {
        const bool ok = h->edoc.ReenviarCFe(core::Chave::DoNumero(idCupom), fita(mmFita).get(),
                                            formaEmissao(codigo, descricao, MotivoContingencia),
                                            texto(UserName), tipoEnvio(TipoEnvio));
        if (resultado)
            *resultado = ok ? 1 : 0;
    });
}

XELPA_EXPORTA int CancelarCFe(TF_eDocNFCe* h, double id_Cupom, const char* chave_Acesso,
                              const char* Justificativa, QObject* mmFita, const char* UserName,
                              int TipoEnvio) {
    if (!h)
        return 1;
    return h->executa([&] {
        h->edoc.CancelarCFe(core::Chave::DoNumero(id_Cupom), texto(chave_Acesso), texto(Justificativa),
                            fita(mmFita).get(), texto(UserName), tipoEnvio(TipoEnvio));
    });
}
