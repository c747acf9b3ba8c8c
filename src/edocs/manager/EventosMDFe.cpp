// The events of an authorised MDF-e (cancellation, closing, driver inclusion), the observation of a
// manifest in typing, and the outputs: e-mail, XML export, the DAMDFE downloaded or printed.
#include "edocs/manager/EstradaMDFe.h"
#include "edocs/manager/ImpressaoDocumentos.h"

#include "edocs/manager/GerenciadorDocumentos.h"
#include "edocs/manager/LigaSql.h"
#include "edocs/observacao/ObservacaoDocumentos.h"
#include "edocs/tx2/MontaMDFe.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>

namespace edocs {

using sql::liga;

namespace {

// The event's date and time as the manager takes it: the database's now with its time zone.
const char* const kDataHoraEvento = "TO_CHAR(CURRENT_TIMESTAMP(0), 'YYYY-MM-DD\"T\"HH24:MI:SSTZH:TZM')";

// The manifest's row for an event: state, key, event time, authorisation protocol, the closing
// date (today when none) and the emitter's state and municipality.
std::unique_ptr<db::Query> abreEvento(core::Chave id_mdfe) {
    // The open query is handed over to the caller, which reads the fields later, while it builds
    // the request. An unknown id gives an empty query, so callers test IsEmpty before they read
    // the state. The event time is fixed when the query opens, not when the request leaves.
    auto q = std::make_unique<db::Query>();
    q->SQL().SetText(
        QStringLiteral("SELECT M.SITUACAO_MDFE, M.CHAVE_ACESSO, ") + QString::fromLatin1(kDataHoraEvento) +
        QStringLiteral(
            " DATA_HORA_EVENTO, M.NUMERO_PROTOCOLO, "
            "TO_CHAR(COALESCE(M.DATA_ENCERRAMENTO, CURRENT_DATE), 'YYYY-MM-DD') DATA_ENCERRAMENTO_MDFE, "
            "M.EMITENTE_UF_CODIGO_IBGE, M.EMITENTE_MUNICIPIO_CODIGO "
            "FROM XELPA_FIS.MDFE M WHERE M.ID_MDFE = :ID_MDFE"));
    q->ParamByName(QStringLiteral("ID_MDFE")).SetAsChave(id_mdfe);
    q->Open();
    return q;
}

QString campo(const db::DataSet& d, const char* nome) {
    return d.FieldByName(QString::fromLatin1(nome)).AsString();
}

// The action arrives as UTF-8 and is set into a fixed sentence, so it has to be an infinitive with
// its object, such as "cancelar uma MDFe".
QString avisoSituacao(const char* acao) {
    return QStringLiteral("Atenção! Somente é permitido ") + QString::fromUtf8(acao) +
           QStringLiteral(" na situação \"Autorizada\"!");
}

// An access key names a file only when it is 44 digits: nothing else can reach outside the folder.
const QString& chaveDeArquivo(const QString& chave) {
    // Compiled once and kept for later calls. The argument itself is returned, so the check can
    // stand inside the expression that builds a path, and a bad key raises before that path
    // exists.
    static const QRegularExpression kChave(QStringLiteral("^\\d{44}$"));
    if (!kChave.match(chave).hasMatch())
        throw core::Exception(QStringLiteral("Atenção! Chave de acesso inválida para o nome do arquivo: ") +
                              chave);
    return chave;
}

void gravaArquivo(const QString& caminho, const QByteArray& conteudo) {
    // QSaveFile writes to a temporary file and puts it in place only at commit. A failed open, a
    // short write or a failed commit therefore raises and leaves an earlier file of that name as
    // it was.
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size() || !f.commit())
        throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo ") +
                              QDir::toNativeSeparators(caminho) + QStringLiteral(": ") + f.errorString());
}

} // namespace

// ------------------------------------------------------------------ cancellation

void validaRetornoCancelamentoMDFe(const EstradaMDFe& e, const QString& resposta, core::Chave id_mdfe,
                                   CancelamentoMDFe& dados) {
    // With "|" as the delimiter, "123|135|Evento registrado" gives protocol 123, status 135 and
    // the message "Evento registrado". The message runs from the third field to the end, so a
    // delimiter inside it does not cut it short.
    const QString& d = e.manager.delimitador();
    const QString protocolo = resposta.section(d, 0, 0).trimmed();
    const QString status = resposta.section(d, 1, 1).trimmed();
    // Filled before the status is tested, so the caller has the manager's text even when the next
    // step raises.
    dados.retorno = resposta.section(d, 2);
    // Raising here skips the update, and in cancelarMDFe also the Commit, so the row does not
    // become 'C'.
    if (status != u"135")
        throw core::Exception(dados.retorno);
    db::Query q;
    // Protocol, justification, user and state go in one statement, so a cancelled row cannot be
    // left with only some of them.
    liga(q,
         "UPDATE XELPA_FIS.MDFE SET NUMERO_PROTOCOLO_CANCELAMENTO = :PROTOCOLO, "
         "JUSTIFICATIVA_CANCELAMENTO = :JUSTIFICATIVA, USUARIO_CANCELAMENTO = TRIM(CURRENT_USER), "
         "SITUACAO_MDFE = 'C' WHERE ID_MDFE = :ID_MDFE",
         {{"PROTOCOLO", sql::textoOuNulo(protocolo)},
          {"JUSTIFICATIVA", dados.justificativa},
          {"ID_MDFE", id_mdfe.valor()}});
    q.ExecSQL();
    e.linha(QString(), tx2::CorLog::Sucesso);
    e.linha(dados.retorno, tx2::CorLog::Sucesso);
}

bool cancelarMDFe(const EstradaMDFe& e, core::Chave id_mdfe, CancelamentoMDFe& dados,
                  const std::function<void(const QString&)>& avisar) {
    // False means that nothing was sent: the id has no row or its state is not 'A', and both cases
    // show the same warning. True means that the manager answered with status 135 and the row was
    // updated. Any other outcome leaves by an exception.
    auto q = abreEvento(id_mdfe);
    if (q->IsEmpty() || campo(*q, "SITUACAO_MDFE") != u"A") {
        avisar(avisoSituacao("cancelar uma MDFe"));
        return false;
    }
    // In processing before the request, committed at once: a failure leaves it to a resolve.
    tx2::setarSituacaoMDFeProcessamento(*db::Connection::Default(), id_mdfe);
    // Drops the text of an earlier attempt, which would otherwise still be there if this one fails
    // before its reply is read.
    dados.retorno.clear();
    e.linha(QStringLiteral("Configurando Cancelamento..."));
    // Begun only after the processing state is written, so that undoing this unit does not take
    // that state back.
    db::UnitOfWork unit;
    e.linha(QStringLiteral("Carregando dados Cancelamento..."));
    e.linha(QStringLiteral("Recebendo Retorno..."));
    // Each field is encoded on its own: a justification cannot add a field.
    const QString resposta = e.manager.Envia(Documento::MDFe, Operacao::Cancela,
                                             {{QStringLiteral("ChaveNota"), campo(*q, "CHAVE_ACESSO")},
                                              {QStringLiteral("Justificativa"), dados.justificativa},
                                              {QStringLiteral("DHEvento"), campo(*q, "DATA_HORA_EVENTO")}});
    // Tested before the fields are split, so that an error reply is not read as protocol and
    // status.
    e.manager.validaException(resposta);
    validaRetornoCancelamentoMDFe(e, resposta, id_mdfe, dados);
    unit.Commit();
    return true;
}

// ------------------------------------------------------------------ closing

bool encerrarMDFe(const EstradaMDFe& e, core::Chave id_mdfe,
                  const std::function<void(const QString&)>& avisar) {
    // The request and the stored state are two separate steps. The manager is asked to close the
    // manifest, then it is consulted, and the consult's answer, not the closing reply, decides
    // what the row gets.
    auto q = abreEvento(id_mdfe);
    if (q->IsEmpty() || campo(*q, "SITUACAO_MDFE") != u"A") {
        avisar(avisoSituacao("encerrar uma MDFe"));
        return false;
    }
    const QString chave = campo(*q, "CHAVE_ACESSO");
    e.linha(QStringLiteral("Configurando Encerramento..."));
    {
        // This unit holds the request but no row update; the closed state is written after the
        // block, once the consult has been read.
        db::UnitOfWork unit;
        e.linha(QStringLiteral("Carregando dados Encerramento..."));
        e.linha(QStringLiteral("Recebendo Retorno..."));
        // The closing place is the emitter's state and municipality.
        const QString resposta = e.manager.Envia(
            Documento::MDFe, Operacao::Encerra,
            {{QStringLiteral("ChaveNota"), chave},
             {QStringLiteral("DHEvento"), campo(*q, "DATA_HORA_EVENTO")},
             {QStringLiteral("NumProtocolo"), campo(*q, "NUMERO_PROTOCOLO")},
             {QStringLiteral("SequenciaEvento"), QStringLiteral("1")},
             {QStringLiteral("DataEncerramento"), campo(*q, "DATA_ENCERRAMENTO_MDFE")},
             {QStringLiteral("CodUfEncerramento"), campo(*q, "EMITENTE_UF_CODIGO_IBGE")},
             {QStringLiteral("CodMunicipioEncerramento"), campo(*q, "EMITENTE_MUNICIPIO_CODIGO")}});
        e.manager.validaException(resposta);
        e.linha(resposta, tx2::CorLog::Falha);
        e.linha(QStringLiteral("Processando retorno..."));
        unit.Commit();
    }
    // If the consult reports a state other than 'E', the row is not marked closed here, yet the
    // result is still true. True therefore says that the request went through without an error,
    // not that the manifest is closed; the logged line shows the state found.
    TRetornoManager r;
    consultarMDFe(e, chave, r, id_mdfe);
    if (r.situacao == u"E")
        setarSituacaoMDFeEncerrado(r);
    const LinhaRetorno l = linhaRetornoMDFe(r);
    e.linha(l.texto, l.cor);
    return true;
}

// ------------------------------------------------------------------ driver inclusion

bool dadosCondutorMDFe(const QString& codigo, CondutorMDFe& condutor) {
    // The caller's struct is filled only when a row is found and stays untouched on false. The
    // inner join makes an unknown employee and an employee without a party look the same. A code
    // that is not a number converts to 0 and is looked up as 0.
    db::Query q;
    liga(q,
         "SELECT E.ID_ENTIDADE, E.CPF_CNPJ, E.NOME FROM XELPA_RH.FUNCIONARIO F "
         "JOIN XELPA_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE WHERE F.CODIGO_FUNCIONARIO = :CODIGO",
         {{"CODIGO", codigo.toLongLong()}});
    q.Open();
    if (q.IsEmpty())
        return false;
    condutor.codigo = codigo;
    condutor.id_entidade = q.FieldByName(QStringLiteral("ID_ENTIDADE")).AsChave();
    condutor.nome = campo(q, "NOME");
    condutor.cpf = campo(q, "CPF_CNPJ");
    return true;
}

int proximaSequenciaCondutorMDFe(core::Chave id_mdfe) {
    // The drivers the manifest was issued with carry no sequence; each inclusion its own.
    db::Query q;
    // MAX skips the Null sequences, and COALESCE covers a manifest that has no others. Rows with
    // Null, Null give 1; rows with Null, 1, 2 give 3.
    liga(q,
         "SELECT COALESCE(MAX(SEQUENCIA_EVENTO), 0) + 1 FROM XELPA_FIS.MDFE_MOTORISTA WHERE ID_MDFE = "
         ":ID_MDFE",
         {{"ID_MDFE", id_mdfe.valor()}});
    q.Open();
    return q.Fields(0).AsInteger();
}

// Unlike the cancellation and the closing, a manifest that is not authorised raises here instead
// of answering false, so the caller has no result to test.
void inserirCondutorMDFe(const EstradaMDFe& e, core::Chave id_mdfe, const CondutorMDFe& condutor) {
    auto q = abreEvento(id_mdfe);
    if (q->IsEmpty() || campo(*q, "SITUACAO_MDFE") != u"A")
        throw core::Exception(avisoSituacao("inserir um novo condutor para uma MDFe"));
    e.linha(QStringLiteral("Configurando a Inserção do Condutor..."));
    db::UnitOfWork unit;
    e.linha(QStringLiteral("Carregando dados Condutor..."));
    e.linha(QStringLiteral("Recebendo Retorno..."));
    // Read once and used twice: the number sent to the manager must be the one stored with the
    // driver, because the next inclusion counts on from the stored value.
    const int sequencia = proximaSequenciaCondutorMDFe(id_mdfe);
    const QString resposta = e.manager.Envia(Documento::MDFe, Operacao::IncluiCondutor,
                                             {{QStringLiteral("ChaveNota"), campo(*q, "CHAVE_ACESSO")},
                                              {QStringLiteral("DHEvento"), campo(*q, "DATA_HORA_EVENTO")},
                                              {QStringLiteral("NumProtocolo"), campo(*q, "NUMERO_PROTOCOLO")},
                                              {QStringLiteral("SequenciaEvento"), QString::number(sequencia)},
                                              {QStringLiteral("Documento"), QStringLiteral("ICO")},
                                              {QStringLiteral("NomeCondutor"), condutor.nome},
                                              {QStringLiteral("CPFCondutor"), condutor.cpf}});
    // A refusal raises before the insert. No row is stored, so the next attempt takes the same
    // sequence number again.
    e.manager.validaException(resposta);
    db::Query g;
    liga(g,
         "INSERT INTO XELPA_FIS.MDFE_MOTORISTA (ID_MDFE_MOTORISTA, ID_MDFE, ID_ENTIDADE, NOME, CPF, "
         "SEQUENCIA_EVENTO) "
         "VALUES (NEXTVAL('XELPA_FIS.SQ_MDFE_MOTORISTA'), :ID_MDFE, :ID_ENTIDADE, :NOME, :CPF, :SEQUENCIA)",
         {{"ID_MDFE", id_mdfe.valor()},
          {"ID_ENTIDADE", condutor.id_entidade.valor()},
          {"NOME", condutor.nome},
          {"CPF", condutor.cpf},
          {"SEQUENCIA", sequencia}});
    g.ExecSQL();
    unit.Commit();
}

// ------------------------------------------------------------------ observation

// The manifest's text is one of the documents' observations.
QString observacaoMDFe(core::Chave id_mdfe) {
    return LeObservacao(*db::Connection::Default(), TipoObservacao::MDFe, id_mdfe);
}

void gravarObservacaoMDFe(core::Chave id_mdfe, const QString& observacao) {
    GravaObservacao(*db::Connection::Default(), TipoObservacao::MDFe, {id_mdfe}, observacao);
}

// ------------------------------------------------------------------ e-mail

QStringList emailsMDFe(core::Chave id_mdfe) {
    // Gathers the parties from four places: the recipients of the listed CT-es, those of the
    // listed NF-es, those typed on rows that have neither document, and the manifest's emitter.
    // UNION drops a party found twice, and DISTINCT drops an address that several parties share.
    // The list is empty when none of them has a billing address.
    db::Query q;
    liga(q,
         "SELECT DISTINCT EM.EMAIL FROM XELPA_VEN.ENTIDADE_EMAIL EM "
         "WHERE EM.TIPO_MAIL = 'FA' AND TRIM(COALESCE(EM.EMAIL, '')) <> '' AND EM.ID_ENTIDADE IN ("
         " SELECT C.DESTINATARIO_ID_ENTIDADE FROM XELPA_FIS.MDFE_DOCUMENTO D "
         "   JOIN XELPA_FIS.CTE C ON C.ID_CTE = D.ID_CTE WHERE D.ID_MDFE = :ID_MDFE"
         " UNION SELECT N.ID_ENTIDADE_DEST FROM XELPA_FIS.MDFE_DOCUMENTO D "
         "   JOIN XELPA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = D.ID_NOTA_FISCAL WHERE D.ID_MDFE = :ID_MDFE"
         " UNION SELECT D.DESTINATARIO_ID_ENTIDADE FROM XELPA_FIS.MDFE_DOCUMENTO D"
         "   WHERE D.ID_MDFE = :ID_MDFE AND D.ID_CTE IS NULL AND D.ID_NOTA_FISCAL IS NULL"
         " UNION SELECT M.EMITENTE_ID_ENTIDADE FROM XELPA_FIS.MDFE M WHERE M.ID_MDFE = :ID_MDFE) "
         "ORDER BY EM.EMAIL",
         {{"ID_MDFE", id_mdfe.valor()}});
    q.Open();
    QStringList enderecos;
    for (q.First(); !q.Eof(); q.Next())
        enderecos << q.Fields(0).AsString().trimmed();
    return enderecos;
}

// The try block surrounds the whole loop, so the first failure ends it. Addresses served before
// that point have already had their request, and a new call starts again from the first one. With
// no address at all nothing is sent and the result is true.
bool enviarEmailMDFe(const EstradaMDFe& e, const QString& chave, core::Chave id_mdfe, const QString& numero) {
    try {
        e.linha(QStringLiteral("Configurando envio de email..."));
        e.linha(QStringLiteral("Carregando parâmetros..."));
        for (const QString& endereco : emailsMDFe(id_mdfe)) {
            e.linha(QStringLiteral("Enviando email..."));
            // Each request carries only its own address.
            const QString resposta = e.manager.Envia(
                Documento::MDFe, Operacao::Email,
                {{QStringLiteral("EmailDestinatario"), endereco},
                 {QStringLiteral("ChaveNota"), chave},
                 {QStringLiteral("EmailCCo"), QString()},
                 {QStringLiteral("EmailCC"), QString()},
                 {QStringLiteral("Assunto"),
                  QStringLiteral("Envio de Manifesto Eletrônico de Documentos Fiscais")},
                 {QStringLiteral("Texto"),
                  QStringLiteral(
                      "Segue em anexo o XML e o PDF do Manifesto Eletrônico de Documentos Fiscais")},
                 {QStringLiteral("AnexaPDF"), QStringLiteral("1")}});
            e.linha(QStringLiteral("Recuperando retorno..."));
            // The success line below is written only when this test passes; an error reply goes to
            // the handler and is logged in red.
            e.manager.validaException(resposta);
            e.linha(resposta.trimmed() + QStringLiteral("! MDFe: ") + numero +
                        QStringLiteral(" ! Destinatário :") + endereco,
                    tx2::CorLog::Sucesso);
        }
        return true;
    } catch (const core::EAbort&) {
        // Caught ahead of core::Exception so that an abort reaches the caller instead of being
        // logged as a failed e-mail.
        throw;
    } catch (const core::Exception& erro) {
        e.linha(erro.Message(), tx2::CorLog::Falha);
        return false;
    }
}

// ------------------------------------------------------------------ XML and DAMDFE

QString exportarXmlMDFe(const EstradaMDFe& e, const QString& chave, const QString& pasta) {
    try {
        // The path is built first, so a key that cannot name a file raises before the manager is
        // asked.
        const QString caminho = QDir(pasta).filePath(chaveDeArquivo(chave) + QStringLiteral(".xml"));
        e.linha(QStringLiteral("Recuperando XML"));
        const QString xml =
            e.manager.Envia(Documento::MDFe, Operacao::Xml, {{QStringLiteral("ChaveNota"), chave}});
        // Without this test an error reply would be saved as if it were the manifest's XML.
        e.manager.validaException(xml);
        gravaArquivo(caminho, xml.toUtf8());
        return caminho;
    } catch (const core::EAbort&) {
        throw;
    } catch (const core::Exception& erro) {
        // The prefix goes on every core::Exception raised above, whether from the key check, the
        // request or the writing of the file; aborts pass unchanged.
        throw core::Exception(QStringLiteral("Problemas ao exportar XML!\r") + erro.Message());
    }
}

// An emission form other than 1 is enough by itself, whatever the state: 'D' with form 2 can be
// printed, 'D' with form 1 cannot.
bool imprimivelMDFe(const QString& situacao, int forma_emissao) {
    return situacao == u"E" || situacao == u"A" || situacao == u"C" || forma_emissao != 1;
}

// The key is checked while the arguments are built, so a bad one raises before any download
// starts.
QString baixarDamdfe(const EstradaMDFe& e, const QString& chave, const QString& pasta) {
    // Only from the manager's own host, and only a PDF.
    return baixarImpressao(
        e.manager, Documento::MDFe,
        {{QStringLiteral("ChaveNota"), chave}, {QStringLiteral("Url"), QStringLiteral("1")}},
        QDir(pasta).filePath(chaveDeArquivo(chave) + QStringLiteral(".pdf")));
}

// Nothing is stored and the reply is only tested for an error. The key is not checked for 44
// digits because it names no file here.
void imprimirDamdfe(const EstradaMDFe& e, const QString& chave) {
    e.manager.validaException(
        e.manager.Envia(Documento::MDFe, Operacao::Imprime, {{QStringLiteral("ChaveNota"), chave}}));
}

// The list goes into the text as it comes, so the caller joins the numbers. The second sentence
// follows after "\r" only when other documents were printed.
QString avisoNaoImpressos(const QString& lista, bool outrosImpressos) {
    QString aviso =
        QStringLiteral("Os Documentos ") + lista +
        QStringLiteral(" não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!");
    if (outrosImpressos)
        aviso += QStringLiteral("\rOS outros Documentos Selecionados foram impressos!");
    return aviso;
}

} // namespace edocs
