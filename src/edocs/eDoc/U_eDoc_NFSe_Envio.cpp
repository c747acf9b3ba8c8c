// The service-invoice road from "Envia" to the invoice's state: the selection built into one RPS
// batch and posted to the document manager, each reply line handled on its own (the verification
// key typed by the clerk, the manager's resolve, the consult by handle or by RPS), each state
// written in a unit of work of its own (SituacaoNFe.h); "Resolve" finds a document left in
// processing by its integration id or by its RPS. After a send, the authorised invoices' receivable
// slips are handed to the console's slip follow-up. Every request names the company's own city, and
// every value of a query string or form body goes through the one encoder.
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDocSetaChaveNFSe.h"
#include "edocs/eDoc/U_eDoc_Interno.h"

#include "edocs/manager/SituacaoNFe.h"
#include "edocs/tx2/MontaRPS.h"
#include "edocs/tx2/TextoTX2.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/ModalRunner.h"

#include <vector>

namespace edocs {

using namespace interno;

namespace {

// The fields of every NFS-e consult, in the order the status line is read.
const QString kCamposConsultaNFSe =
    QStringLiteral("nprotocolo,idintegracao,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nrps,"
                   "serie,nprotcanc");

QString primeiraLinha(const QString& resposta) {
    const QStringList linhas = linhasDe(resposta);
    return linhas.isEmpty() ? QString() : linhas.first();
}

// The text between `abre` and the next ")" of the line (letter case ignored), or empty.
QString entre(const QString& linha, const QString& abre) {
    const qsizetype i = linha.indexOf(abre, 0, Qt::CaseInsensitive);
    if (i < 0)
        return {};
    const qsizetype inicio = i + abre.size();
    const qsizetype fim = linha.indexOf(QLatin1Char(')'), inicio);
    return fim < 0 ? QString() : linha.mid(inicio, fim - inicio);
}

} // namespace

QString TF_eDoc::cidadeNFSe() const {
    return Q_Parametros->Active() && !Q_Parametros->IsEmpty() ? texto(*Q_Parametros, "CIDADE") : QString();
}

// ------------------------------------------------------------------ consults

QString TF_eDoc::consultaNFSe(const QString& visao, const QString& filtro) {
    return manager.Envia(Documento::NFSe, Operacao::Consulta,
                         {{QStringLiteral("Campos"), kCamposConsultaNFSe},
                          {visao, Visao(Documento::NFSe)},
                          {QStringLiteral("Filtro"), filtro}});
}

QString TF_eDoc::consultarNFSePorHandle(const QString& handle) {
    return consultaNFSe(QStringLiteral("visao"), QStringLiteral("handle=") + handle);
}

QString TF_eDoc::consultarNFSePorIdIntegracao(core::Chave id) {
    return consultaNFSe(QStringLiteral("visao"), QStringLiteral("idintegracao=") + id.texto());
}

QString TF_eDoc::consultarNFSePorRps(const QString& numero, const QString& serie) {
    return consultaNFSe(QStringLiteral("Visao"), QStringLiteral("cnpj=") + manager.Parametros().cnpj +
                                                     QStringLiteral(" and nrps=") + numero +
                                                     QStringLiteral(" and serie=") + serie);
}

QString TF_eDoc::consultarNFSeExistente(const QString& linha) {
    return consultarNFSePorRps(entre(linha, QStringLiteral("rps(")), entre(linha, QStringLiteral("série(")));
}

bool TF_eDoc::NFSeLocalizada(const QString& resposta) {
    return !resposta.toUpper().contains(QLatin1String("NENHUM"));
}

void TF_eDoc::buscarHandleNFSe(QString& handle, core::Chave id) {
    const QString resposta =
        manager.Envia(Documento::NFSe, Operacao::Consulta,
                      {{QStringLiteral("limite"), QStringLiteral("1")},
                       {QStringLiteral("Campos"), QStringLiteral("handle")},
                       {QStringLiteral("Visao"), Visao(Documento::NFSe)},
                       {QStringLiteral("Filtro"), QStringLiteral("cnpj=") + manager.Parametros().cnpj +
                                                      QStringLiteral(" and idintegracao=") + id.texto()}});
    if (!NFSeLocalizada(resposta))
        throw core::Exception(QStringLiteral("NFSe não encontrada no Manager e-Doc! CNPJ ") +
                              manager.Parametros().cnpj + QStringLiteral("Código Integração: ") + id.texto());
    handle = resposta.trimmed();
}

// ------------------------------------------------------------------ states

void TF_eDoc::lerRetornoNFSe(const QString& linha, TRetornoManager& retorno) {
    // The consult's line has no return code: an empty one goes after the integration id, so that
    // the status-line reader finds the reason, the state word, the dates, the RPS number and series
    // and the cancellation protocol where it reads them.
    const QString& d = manager.delimitador();
    const qsizetype primeiro = linha.indexOf(d);
    const qsizetype segundo = primeiro < 0 ? -1 : linha.indexOf(d, primeiro + d.size());
    QString lida = linha;
    if (segundo >= 0)
        lida.insert(segundo, d);
    lerRetornoManager(lida, retorno, retorno.id_documento, LeituraRetorno{d, PaginaConsole::NFSe, {}});
    if (!retorno.chaveAcesso.isEmpty())
        retorno.id_documento = core::Chave(retorno.chaveAcesso.trimmed().toLongLong());
    const QString palavra = retorno.situacao.toUpper();
    if (palavra == u"REGISTRADA" || palavra == u"PENDENTE")
        retorno.situacao = QStringLiteral("D");
    if (retorno.descricaoRetorno.isEmpty())
        retorno.descricaoRetorno = retorno.descricaoSituacao;
}

void TF_eDoc::atualizarSituacaoNFSe(const TRetornoManager& r) {
    const core::Chave id = r.id_documento;
    if (r.situacao == u"A") {
        setarSituacaoNFeAutorizada(r);
    } else if (r.situacao == u"G") {
        setarSituacaoNFeDenegada(id);
    } else if (r.situacao == u"C") {
        // A service invoice has no cancellation XML of the NF-e view to fetch.
        edocs::setarSituacaoNFeCancelada(id, r.protocoloCancelamento, r.dataCancelamento, QString());
    } else if (r.situacao == u"P") {
        setarSituacaoNFeProcessamento(id);
    } else if (r.situacao == u"D") {
        descartarNFSe(id);
        setarSituacaoNFeDigitacao(id);
    }
}

void TF_eDoc::descartarNFSe(core::Chave id) {
    try {
        QString handle;
        buscarHandleNFSe(handle, id);
        manager.validaException(manager.Envia(
            Documento::NFSe, Operacao::Descarta,
            {{QStringLiteral("NomeCidade"), cidadeNFSe()}, {QStringLiteral("handle"), handle}}));
    } catch (const core::EAbort&) {
        throw;
    } catch (const core::Exception& erro) {
        throw core::Exception(QStringLiteral("Problemas ao descartar NFse do Manager e-Doc!") +
                              erro.Message());
    }
}

// ------------------------------------------------------------------ send

void TF_eDoc::acaoNFSe(const QString& operacao, db::DataSet& selecao, void (TF_eDoc::*gerencia)(db::DataSet&),
                       void (TF_eDoc::*depois)(db::DataSet&)) {
    if (!validarSelecaoNFe(operacao))
        return;
    if (!selecao.IsEmpty())
        atualizarStatusNFSe();
    RichProgresso->clear();
    try {
        (this->*gerencia)(selecao);
        exibirLog(QString(), kCorProgresso);
        if (depois)
            (this->*depois)(selecao);
        remarcarSelecionados(selecao);
    } catch (const core::EAbort&) {
        remarcarSelecionados(selecao);
    } catch (const core::Exception& erro) {
        exibirLog(erro.Message(), kCorFalha);
    }
}

void TF_eDoc::enviarNFSe(db::DataSet& selecao) {
    acaoNFSe(QStringLiteral("E"), selecao, &TF_eDoc::gerenciaEnvioNFSe, &TF_eDoc::boletosAposEnvioNFSe);
}

void TF_eDoc::boletosAposEnvioNFSe(db::DataSet& selecao) {
    if (!selecao.Active())
        return;
    // Read again: the send changed the invoices' states, and only the authorised ones get slips.
    selecao.Close();
    selecao.Open();
    verificarGeracaoBoletos(selecao);
}

void TF_eDoc::gerenciaEnvioNFSe(db::DataSet& selecao) {
    exibirLog(QStringLiteral("Montando lote de envio NFSe..."), kCorProgresso);
    QStringList lote = tx2::CabecalhoLoteNFSe(cidadeNFSe());
    const tx2::ContextoNFSe contexto{
        cidadeNFSe(),
        tx2::impressoraNFSeDaPreferencia(m_preferenciaCarregada && !m_preferencia.id.isNull(),
                                         m_preferencia.utilizaEdoc ? 1 : 0, m_preferencia.impressora,
                                         ComboBoxImpressoras->currentIndex() <= 0)};
    QString numero, serie;
    for (selecao.First(); !selecao.Eof(); selecao.Next()) {
        const core::Chave id = selecao.FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsChave();
        numero = texto(selecao, "NUMERO_DOCUMENTO");
        serie = texto(selecao, "SERIE");
        // In processing before the build: a failure from here on leaves the row to a resolve.
        setarSituacaoNFeProcessamento(id);
        lote += tx2::gerarNFSe(*db::Connection::Default(), id, contexto);
        exibirLog(QStringLiteral("NFSe ") + numero + QStringLiteral(" adicionada ao lote."), kCorProgresso);
    }

    exibirLog(QStringLiteral("Enviando Lote...aguardando retorno..."), kCorProgresso);
    const QString resposta = manager.Envia(Documento::NFSe, Operacao::Envia,
                                           {{QStringLiteral("arquivo"), tx2::TextoDasLinhas(lote)}});
    for (QString linha : linhasDe(resposta)) {
        try {
            if (linha.contains(QLatin1String("DUZOMANNFSEJAEXISTE"), Qt::CaseInsensitive)) {
                linha = primeiraLinha(consultarNFSeExistente(linha));
            } else {
                const QString handle = linha.section(manager.delimitador(), 0, 0);
                // An empty handle ends the reply.
                if (handle.isEmpty())
                    break;
                manager.validaException(linha);
                informarChaveNFSe(handle, numero, serie);
                manager.Envia(
                    Documento::NFSe, Operacao::Resolve,
                    {{QStringLiteral("NomeCidade"), cidadeNFSe()}, {QStringLiteral("Handle"), handle}});
                linha = primeiraLinha(consultarNFSePorHandle(handle));
            }
            manager.validaException(linha);
            TRetornoManager r;
            lerRetornoNFSe(linha, r);
            atualizarSituacaoNFSe(r);
            exibirRetornoNFe(r, QStringLiteral("NFS-e"));
        } catch (const core::EAbort&) {
            throw;
        } catch (const core::Exception& erro) {
            exibirLog(erro.Message(), kCorFalha);
            remarcarSelecionados(selecao);
        }
    }
}

void TF_eDoc::informarChaveNFSe(const QString& handle, QString numero, QString serie) {
    // The key goes to the RPS the manager keeps under this handle; only when it names none, to the
    // batch's last document.
    const QString resposta = consultarNFSePorHandle(handle);
    TRetornoManager doHandle;
    if (NFSeLocalizada(resposta) && !validaExceptionSemRetornarExcecao(resposta))
        lerRetornoNFSe(primeiraLinha(resposta), doHandle);
    if (!doHandle.numero_documento.trimmed().isEmpty()) {
        numero = doHandle.numero_documento.trimmed();
        serie = doHandle.serie_documento.trimmed();
    }
    TF_eDocSetaChaveNFSe dialogo(this);
    dialogo.cnpj = manager.Parametros().cnpj;
    dialogo.serie = serie;
    dialogo.edNFSe->setText(numero);
    ui::ShowModal(&dialogo);
}

// ------------------------------------------------------------------ resolve

void TF_eDoc::resolverNFSe(db::DataSet& selecao) {
    acaoNFSe(QStringLiteral("R"), selecao, &TF_eDoc::gerenciaResolveNFSe);
}

void TF_eDoc::gerenciaResolveNFSe(db::DataSet& selecao) {
    // The documents are taken first: a failure re-marks the list, which walks the selection.
    struct Documento {
        core::Chave id;
        QString numero, serie;
    };
    std::vector<Documento> documentos;
    for (selecao.First(); !selecao.Eof(); selecao.Next())
        documentos.push_back({selecao.FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsChave(),
                              texto(selecao, "NUMERO_DOCUMENTO"), texto(selecao, "SERIE")});
    exibirLog(QStringLiteral("Resolvendo..."), kCorProgresso);
    for (const Documento& doc : documentos) {
        try {
            exibirLog(QStringLiteral("NFSe ") + doc.numero, kCorProgresso);
            exibirLog(QStringLiteral("Consultando primeira tentativa..."), kCorProgresso);
            QString resposta = consultarNFSePorIdIntegracao(doc.id);
            manager.validaException(resposta);
            if (!NFSeLocalizada(resposta)) {
                exibirLog(QStringLiteral("  NFSe não localizada..."), kCorProgresso);
                exibirLog(QStringLiteral("Consultando segunda tentativa......"), kCorProgresso);
                resposta = consultarNFSePorRps(doc.numero, doc.serie);
                manager.validaException(resposta);
            }
            if (NFSeLocalizada(resposta)) {
                exibirLog(QStringLiteral("Resolvendo NFSe..."), kCorProgresso);
                TRetornoManager r;
                r.id_documento = doc.id;
                lerRetornoNFSe(primeiraLinha(resposta), r);
                atualizarSituacaoNFSe(r);
                exibirRetornoNFe(r, QStringLiteral("NFS-e"));
            } else {
                setarSituacaoNFeDigitacao(doc.id);
                exibirLog(QStringLiteral("  NFSe não localizada, envie-a novamente..."), kCorFalha);
            }
        } catch (const core::EAbort&) {
            throw;
        } catch (const core::Exception& erro) {
            exibirLog(erro.Message(), kCorFalha);
            remarcarSelecionados(selecao);
        }
    }
}

} // namespace edocs
