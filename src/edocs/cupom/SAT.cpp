/*
 * Issues, consults, cancels and prints a coupon through the SAT service, and keeps the coupon row
 * in step with the replies. A constructor reads the point of sale's settings and configures
 * m_servico, which the operations then use. A send builds the TX2 text, posts it, stores it, reads
 * the reply, consults the coupon and prints it. The reply readers leave their results in shared
 * members such as FStat, FChave and FDescricao, so a reader must run before the code that tests or
 * stores them. Failures rise as exceptions, except a refused cancellation, which is reported in
 * the returned record.
 */
#include "edocs/cupom/SAT.h"

#include "edocs/cupom/ConsultasCupom.h"
#include "edocs/cupom/ConsultasSAT.h"
#include "edocs/cupom/OperacoesCupom.h"
#include "edocs/manager/LigaSql.h"
#include "edocs/tx2/TextoTX2.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/os/Folders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace edocs::cupom {

namespace {

const QString kSemDelimitador = QStringLiteral("O Delimitador de arquivo, para documentos do tipo CFE, "
                                               "configurado no sitema está diferente do Delimitador "
                                               "configurado no NeverStop, por favor verifique.");
// The two values of FStat that count as success. After a send, anything but the first raises;
// after a consult, any other value leaves the situation empty and the row untouched.
const QString kEmitido = QStringLiteral("06000");
const QString kCancelado = QStringLiteral("07000");

// The fields of a reply, each one that a delimiter follows; a reply without the delimiter raises.
QStringList camposDaResposta(const QString& retorno, const QString& d) {
    if (d.isEmpty() || !retorno.contains(d))
        throw core::Exception(kSemDelimitador);
    // The split gives one part more than there are delimiters, and that last part is dropped: with
    // "|", the reply "a|b|c" yields only a and b.
    QStringList partes = retorno.split(d);
    partes.removeLast();
    return partes;
}

// The rest of the reply from its n-th delimiter on (that delimiter included); empty without it.
QString restoDesde(const QString& retorno, const QString& d, int n) {
    // Starting at -1 makes the first search begin at position 0. With "|" and n = 3,
    // "p|k|06000|ok|" gives "|ok|".
    qsizetype p = -1;
    for (int i = 0; i < n; ++i) {
        p = retorno.indexOf(d, p + 1);
        if (p < 0)
            return QString();
    }
    return retorno.mid(p);
}

// A short reply yields empty text for its missing fields instead of an index out of range.
QString campo(const QStringList& f, int i) {
    return i < f.size() ? f.at(i) : QString();
}

void abre(db::Query& q, const QString& sql, const char* parametro, core::Chave valor) {
    q.Close();
    q.SQL().SetText(sql);
    q.ParamByName(QString::fromLatin1(parametro)).SetAsChave(valor);
    q.Open();
}

QString texto(const db::DataSet& q, const char* nome) {
    return q.FieldByName(QLatin1String(nome)).AsString();
}

// The current row's tag lines up to the column "FIM": a Null column writes nothing, any other its
// text without accents, as one trimmed line (an empty value still gives "NAME=").
void GerarTags(tx2::TextoTX2& arquivo, const db::DataSet& tags) {
    // The select's column names become the tag names and its column order the line order, so a
    // change in the SQL changes the TX2. Columns from "FIM" on are available to the query but
    // never written.
    for (int i = 0; i < tags.FieldCount(); ++i) {
        const db::Field& f = tags.Fields(i);
        if (f.FieldName().toUpper() == u"FIM")
            return;
        if (!f.IsNull())
            arquivo.Campo(f.FieldName(), ReplaceCaracteres(f.AsString()));
    }
}

} // namespace

// Prepares the operations on one coupon. The settings are read on the point-of-sale connection for
// tcDBE and on the session otherwise, while the TX2 queries and the updates of the coupon row run
// on m_sessao in both cases.
TSAT::TSAT(core::Chave id_cupom, TTipoConexao tipoConexao, db::Connection& sessao, db::Connection& pdv)
    : m_sessao(sessao)
    , FCupom(id_cupom) {
    db::Connection& leitura = tipoConexao == TTipoConexao::tcDBE ? pdv : sessao;
    db::Query q(nullptr, &leitura);
    abre(q, SqlPDVCupom(), "ID_CUPOM", id_cupom);
    FPortaSat = texto(q, "SAT_PORTA");
    FIpSat = texto(q, "SAT_IP");
    FSequencialPDV = q.FieldByName(QStringLiteral("SEQUENCIAL_PDV")).AsChave();
    FNumeroCupom = texto(q, "NUMERO_CUPOM");
    FDelimitador = texto(q, "SAT_DELIMITADOR");
    FNomeImpressora = texto(q, "NFCE_IMPRESSORA");
    FSerie = texto(q, "SAT_SERIE");
    FFormaImpressao = texto(q, "FORMA_IMPRESSAO");
    // The checks run in the order written, so the user sees the first missing setting only, and
    // the service is not configured until all have passed.
    const auto exige = [&](bool presente, const char* mensagem) {
        if (!presente)
            throw core::Exception(QString::fromUtf8(mensagem));
    };
    exige(!FPortaSat.trimmed().isEmpty() && !FIpSat.trimmed().isEmpty(),
          "Os parâmetros de comunicação do SAT não estão informados na Tela Parametros de PDV, aba SAT.");
    // Tested without trimming, unlike the other settings, so a delimiter made of white space is
    // accepted.
    exige(!FDelimitador.isEmpty(),
          "O delimitador de campo utilizado na leitura do arquivo de retorno não está "
          "configurado na xelpa_pdv.parametros campo sat_delimitador.");
    exige(!texto(q, "CNPJ_SOFTWARE_HOUSE").trimmed().isEmpty(),
          "O CNPJ da Software House não está parametrizado.");
    exige(!texto(q, "SAT_VERSAO").trimmed().isEmpty(), "A versão do SAT utilizado não está parametrizada.");
    exige(!texto(q, "SAT_ID_MODELO_DOCUMENTO").trimmed().isEmpty(),
          "O modelo de documento utilizado para o SAT não está parametrizado.");
    exige(!texto(q, "SAT_SIGN_AC").trimmed().isEmpty(), "A assinatura do SAT não está parametrizada.");
    // The address is required only when the coupon names a customer; an anonymous coupon skips
    // these four checks.
    if (q.FieldByName(QStringLiteral("INFORMADO_CLIENTE")).AsInteger() == 1) {
        exige(!texto(q, "CLI_UF").trimmed().isEmpty(),
              "A UF do cliente não foi informada. Por favor verifique se o "
              "CEP do cliente está cadastrado.");
        exige(
            !texto(q, "CLI_MUNI").trimmed().isEmpty(),
            "O município do cliente não foi informado. Por favor verifique se o município está informado no "
            "cadastro do cliente.");
        exige(!texto(q, "CLI_BAIRRO").trimmed().isEmpty(), "O bairro do cliente não foi informado. Por favor "
                                                           "verifique se o bairro está informado no cadastro "
                                                           "do cliente.");
        exige(!texto(q, "CLI_END").trimmed().isEmpty(),
              "O endereço do cliente não foi informado. Por favor verifique se o endereço está informado no "
              "cadastro do cliente.");
    }
    configuraServico(leitura, q.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsVariant(), FSequencialPDV);
}

// Prepares operations that need only the point of sale. FCupom is not set from any coupon here, so
// the consult filter and the row updates, which use it, belong to objects made by the other
// constructor. The delimiter is not read here either: configuraServico fills it in.
TSAT::TSAT(core::Chave sequencialPDV, db::Connection& sessao)
    : m_sessao(sessao) {
    db::Query q(nullptr, &sessao);
    abre(q, SqlParametroPDV(), "SEQUENCIAL_PDV", sequencialPDV);
    FPortaSat = texto(q, "SAT_PORTA");
    FIpSat = texto(q, "SAT_IP");
    FSequencialPDV = sequencialPDV;
    FNomeImpressora = texto(q, "NFCE_IMPRESSORA");
    FSerie = texto(q, "SAT_SERIE");
    FFormaImpressao = texto(q, "FORMA_IMPRESSAO");
    if (FPortaSat.trimmed().isEmpty() || FIpSat.trimmed().isEmpty())
        throw core::Exception(QStringLiteral(
            "Os parâmetros de comunicação do SAT não estão informados na Tela Parametros de PDV, aba SAT."));
    configuraServico(sessao, q.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsVariant(), sequencialPDV);
}

// The SAT service's address with the identification of the company's coupon settings.
void TSAT::configuraServico(db::Connection& leitura, const QVariant& empresa, core::Chave sequencialPdv) {
    db::Query q(nullptr, &leitura);
    AbreParametrosCupom(q, empresa.toInt(), sequencialPdv);
    // The row supplies the identification, then the address is replaced by the point of sale's own
    // SAT host and port, with https off.
    ParametrosManager p = GerenciadorDocumentos::ParametrosDaLinhaEDoc(q, QVariant());
    p.host = FIpSat.trimmed();
    p.porta = FPortaSat.trimmed();
    p.https = false;
    // A delimiter already read by the coupon constructor wins; the settings row only fills an
    // empty one. The service and the reply readers thus work with the same delimiter.
    if (FDelimitador.isEmpty() && !q.IsEmpty())
        FDelimitador = texto(q, "SAT_DELIMITADOR");
    p.delimitador = FDelimitador;
    m_servico.Configura(p);
}

// Builds the TX2 as a header, the coupon's tags, one block for each item, one for each payment, an
// optional printer line and the closing line. rCFe.NFCe is assigned only at the end, so a failure
// leaves its former lines in place.
void TSAT::GerarTX2Sat(int, TNFCe& rCFe, const db::DataSet& q_Parametros, Fita*) {
    try {
        tx2::TextoTX2 arquivo;
        arquivo.Linha(QStringLiteral("Formato=tx2"));
        // This number is what ConsultarCFeSAT later searches by. It comes from FCupom, while the
        // rows below are read by rCFe.id_NFCe, so the caller must pass the same coupon in both.
        arquivo.Linha(QStringLiteral("IdIntegracao=") + FCupom.texto());
        arquivo.Linha(tx2::kIncluir);
        db::Query cabecalho(nullptr, &m_sessao);
        abre(cabecalho, SqlTagsSAT(), "P_ID_CUPOM", rCFe.id_NFCe);
        if (!cabecalho.IsEmpty())
            GerarTags(arquivo, cabecalho);
        db::Query itens(nullptr, &m_sessao);
        abre(itens, SqlTagsSatItem(), "P_ID_CUPOM", rCFe.id_NFCe);
        for (itens.First(); !itens.Eof(); itens.Next()) {
            arquivo.Linha(tx2::kIncluirItem);
            GerarTags(arquivo, itens);
            arquivo.Linha(tx2::kSalvarItem);
        }
        db::Query recebimentos(nullptr, &m_sessao);
        abre(recebimentos, SqlTagsRecebCupom(), "P_ID_CUPOM", rCFe.id_NFCe);
        for (recebimentos.First(); !recebimentos.Eof(); recebimentos.Next()) {
            arquivo.Linha(tx2::IncluirParte(QStringLiteral("PAGAMENTO")));
            GerarTags(arquivo, recebimentos);
            arquivo.Linha(tx2::SalvarParte(QStringLiteral("PAGAMENTO")));
        }
        // Either column may be absent from the parameters, hence the null tests. The printer is
        // named only for print form "E", the form in which ImprimirCFE also lets the service
        // print.
        const db::Field* forma = q_Parametros.FindField(QStringLiteral("FORMA_IMPRESSAO"));
        const db::Field* impressora = q_Parametros.FindField(QStringLiteral("NFCE_IMPRESSORA"));
        if (!q_Parametros.IsEmpty() && forma && impressora && forma->AsString() == u"E" &&
            !impressora->AsString().isEmpty())
            arquivo.Linha(QStringLiteral("Impressora=") + impressora->AsString());
        arquivo.Linha(tx2::kSalvar);
        rCFe.NFCe = arquivo.Linhas();
    } catch (const std::exception& e) {
        throw core::Exception(TextoDoErro(e));
    }
}

// Runs the whole emission and returns the consult's result, not the send reply's. Any failure on
// the way is raised again as one core::Exception with the send message in front of the original
// text.
TRetornoManager TSAT::enviarCFESat(int vExisteCST900, TNFCe& rCFe, const db::DataSet& q_Parametros,
                                   Fita* mmFita) {
    try {
        GerarTX2Sat(vExisteCST900, rCFe, q_Parametros, mmFita);
        const QString texto = tx2::TextoDasLinhas(rCFe.NFCe);
        // The text goes as one encoded body.
        const QString retorno = m_servico.Post(Caminho(Documento::NFCe, Operacao::Envia), {SoNome(texto)});
        // Stored before the reply is examined, so the text sent stays on the coupon even when the
        // SAT refuses it. If the post itself raises, nothing is stored.
        AtualizarTX2(texto);
        // An empty reply passes this check and is caught by the next one with its own message.
        VerificarExcecaoSAT(retorno);
        if (retorno.isEmpty())
            throw core::Exception(
                QStringLiteral("Problema ao Enviar CFe ao SAT: O retorno não foi preenchido pelo SAT"));
        LerRetornoEnvio(retorno);
        if (FStat != kEmitido)
            throw core::Exception(QStringLiteral("Problema ao Enviar CFe ao SAT: ") + retorno);
        // The consult comes before the print because it supplies the key to print and writes the
        // new situation; the row is already updated when printing starts.
        TRetornoManager r = ConsultarCFeSAT();
        ImprimirCFE(r.chaveAcesso);
        return r;
    } catch (const std::exception& e) {
        throw core::Exception(
            QStringLiteral("Ocorreu um erro ao enviar o CF-e ao SAT. Segue abaixo o erro retornado.\r") +
            TextoDoErro(e));
    }
}

// Asks the service for the coupon by its integration number, reads the reply into the members and
// brings the coupon row in line with it. Besides returning the result it therefore writes to the
// database.
TRetornoManager TSAT::ConsultarCFeSAT() {
    const QString retorno =
        m_servico.Get(Caminho(Documento::NFCe, Operacao::ConsultaOffline),
                      {{QStringLiteral("consulta"), QStringLiteral("sat")},
                       {QStringLiteral("filtro"), QStringLiteral("idintegracao=") + FCupom.texto()}});
    if (retorno.isEmpty())
        throw core::Exception(
            QStringLiteral("Problema ao Consultar CFe no SAT: O retorno não foi preenchido pelo SAT"));
    // Tested before the delimiter is needed, because camposDaResposta would otherwise raise the
    // delimiter message for a plain text reply. The separate exception type tells an absent coupon
    // from a failed consult.
    if (retorno.contains(u"Nenhum registro foi encontrado", Qt::CaseInsensitive))
        throw TRegistroNaoEncontrado();
    VerificarExcecaoSAT(retorno);
    LerRetornoConsulta(retorno);
    TRetornoManager r;
    r.id_documento = FCupom;
    r.numero_documento = FNumeroCupomConsulta;
    r.chaveAcesso = FChave;
    // The SAT status is translated into the letters and codes used for the other coupons: "06000"
    // becomes 'A' with code 100, which descricaoAutorizacaoNFCe also takes as authorised, and
    // "07000" becomes 'C' with code 101.
    if (FStat == kEmitido) {
        r.situacao = QStringLiteral("A");
        r.codigoRetorno = QStringLiteral("100");
        r.descricaoRetorno = QStringLiteral("Autorizado o uso da CFe pelo SAT.");
    } else if (FStat == kCancelado) {
        r.situacao = QStringLiteral("C");
        r.codigoRetorno = QStringLiteral("101");
        r.descricaoRetorno = QStringLiteral("Cancelamento Homologado pelo SAT.");
    }
    AtualizarCupom(r.situacao);
    return r;
}

// Cancels by access key and only reports the outcome; the coupon row is not written here. Success
// is situacao "C". A refusal does not raise: it returns an empty situacao with the status and
// description in descricaoRetorno, so the caller must test the situation. An exception reply or
// one without the delimiter does raise.
TRetornoManager TSAT::CancelarCFESAT(const QString& Chave_Acesso, const QString&) {
    // The justification is not the service's: only the key is sent, as one encoded body.
    const QString retorno = m_servico.Post(Caminho(Documento::NFCe, Operacao::Cancela),
                                           {SoNome(QStringLiteral("chavenota=") + Chave_Acesso)});
    VerificarExcecaoSAT(retorno);
    LerRetornoCancelamento(retorno);
    TRetornoManager r;
    r.id_documento = FCupom;
    if (FStat == kCancelado) {
        r.situacao = QStringLiteral("C");
        r.descricaoRetorno = FDescricao;
    } else {
        r.descricaoRetorno = QStringLiteral("\r Problema ao Cancelar CFe pelo SAT. \r") + FStat +
                             QStringLiteral(": ") + FDescricao;
    }
    return r;
}

// With print form "E" the service prints on its own printer and its reply is returned. Any other
// form downloads a PDF, saves it under the key's name and prints it from this machine; the return
// value is then the service's reply, not the path of the file.
QString TSAT::ImprimirCFE(const QString& chaveAcesso) {
    const QString caminho = Caminho(Documento::NFCe, Operacao::Imprime);
    if (FFormaImpressao == u"E") {
        Campos campos{{QStringLiteral("ChaveNota"), chaveAcesso},
                      {QStringLiteral("Url"), QStringLiteral("0")},
                      {QStringLiteral("ModoImpressao"), QStringLiteral("impressora")}};
        if (!FNomeImpressora.isEmpty())
            campos << Campo{QStringLiteral("Impressora"), FNomeImpressora};
        campos << Campo{QStringLiteral("quantidade"), QStringLiteral("1")};
        return m_servico.Get(caminho, campos);
    }
    // The key names the file: only 44 digits, so that a reply can never choose another path.
    static const QRegularExpression kChave(QStringLiteral("^\\d{44}$"));
    if (!kChave.match(chaveAcesso).hasMatch())
        throw core::Exception(QStringLiteral("Chave de acesso inválida para o arquivo do CF-e: ") +
                              chaveAcesso);
    const QString retorno =
        m_servico.Get(caminho, {{QStringLiteral("ChaveNota"), chaveAcesso},
                                {QStringLiteral("Url"), QStringLiteral("1")},
                                {QStringLiteral("ModoImpressao"), QStringLiteral("PDF")}});
    // With Url set to 1 the reply is used as the address of the PDF, so surrounding blanks and
    // line ends are trimmed off first.
    const QByteArray pdf = m_servico.BaixaPdf(retorno.trimmed());
    const QString pasta = pastaTemporaria.isEmpty() ? os::TempFolder() : pastaTemporaria;
    const QString arquivo = QDir(pasta).filePath(chaveAcesso + QStringLiteral(".pdf"));
    QFile f(arquivo);
    // A short write counts as a failure too, so a truncated PDF is not sent to the printer. An
    // earlier file for the same key is overwritten.
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size())
        throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo ") + arquivo);
    // Closing flushes the data before another program opens the file.
    f.close();
    // The callback replaces the system command. startDetached does not wait for lp, so the file
    // must outlive this call and is left in the folder.
    if (imprimePdf)
        imprimePdf(arquivo);
    else
        QProcess::startDetached(QStringLiteral("lp"), {arquivo});
    return retorno;
}

// Raises when the reply contains the word EXCEPTION in any letter case. Up to two leading fields
// are cut from the message: with "|", "EXCEPTION|5|Falha" is shown as " Falha". With fewer
// delimiters, whatever remains is shown.
void TSAT::VerificarExcecaoSAT(const QString& retorno) const {
    if (!retorno.contains(u"EXCEPTION", Qt::CaseInsensitive))
        return;
    QString resto = retorno;
    for (int i = 0; i < 2 && !FDelimitador.isEmpty(); ++i)
        if (const qsizetype p = resto.indexOf(FDelimitador); p >= 0)
            resto.remove(0, p + FDelimitador.size());
    throw core::Exception(QLatin1Char(' ') + resto);
}

// Reads protocol, key and status, in that order. The status needs a delimiter after it:
// "p|k|06000" leaves FStat empty, which enviarCFESat treats as a failure.
void TSAT::LerRetornoEnvio(const QString& retorno) {
    const QStringList f = camposDaResposta(retorno, FDelimitador);
    FProtocolo = campo(f, 0);
    FChave = campo(f, 1);
    FStat = campo(f, 2);
    FDescricao = restoDesde(retorno, FDelimitador, 3);
}

// This reply has no key, so the status is the second field and FChave keeps its former value.
// FDescricao starts with the delimiter itself: "p|07000|ok|" gives "|ok|".
void TSAT::LerRetornoCancelamento(const QString& retorno) {
    const QStringList f = camposDaResposta(retorno, FDelimitador);
    FProtocolo = campo(f, 0);
    FStat = campo(f, 1);
    FDescricao = restoDesde(retorno, FDelimitador, 2);
}

void TSAT::LerRetornoConsulta(const QString& retorno) {
    const QStringList f = camposDaResposta(retorno, FDelimitador);
    FChave = campo(f, 0);
    FStat = campo(f, 2);
    // A date in year-month-day order is turned round to day/month/year, the order AtualizarCupom's
    // TO_TIMESTAMP expects. Anything that does not split into three parts leaves the date empty.
    const QStringList data = campo(f, 4).split(QLatin1Char('-'));
    FDataEmissao =
        data.size() == 3 ? data[2] + QLatin1Char('/') + data[1] + QLatin1Char('/') + data[0] : QString();
    FHoraEmissao = campo(f, 5);
    FNumeroCupomConsulta = campo(f, 6);
    FNumeroCupom = FNumeroCupomConsulta;
    FDescricao = campo(f, 9);
}

// Writes the situation together with the key, number and date that LerRetornoConsulta left in the
// members, so it must follow that call. An empty situation, from a status that is neither issued
// nor cancelled, writes nothing.
void TSAT::AtualizarCupom(const QString& situacao) {
    if (situacao.isEmpty())
        return;
    try {
        db::UnitOfWork unit(m_sessao);
        db::Query q(nullptr, &m_sessao);
        // The WHERE clause skips a row already in this situation, so a repeated consult changes
        // nothing; IS DISTINCT FROM also lets a null situation be updated. The authorisation date
        // is set only for 'A' and only where it is still null, so a cancellation keeps it.
        sql::liga(q,
                  "UPDATE XELPA_PDV.CUPOM SET SITUACAO = :SITUACAO, CHAVE_ACESSO = :CHAVE, "
                  "NUMERO_DOCUMENTO = CAST(:NUMERO AS numeric), SERIE_NFE = :SERIE, "
                  "DATA_AUTORIZACAO = CASE WHEN :SITUACAO = 'A' THEN coalesce(DATA_AUTORIZACAO, "
                  "TO_TIMESTAMP(:DATA, 'DD/MM/YYYY HH24:MI:SS')) ELSE DATA_AUTORIZACAO END "
                  "WHERE ID_CUPOM = :ID AND SITUACAO IS DISTINCT FROM :SITUACAO",
                  {{"SITUACAO", situacao},
                   {"CHAVE", sql::textoOuNulo(FChave)},
                   {"NUMERO", sql::textoOuNulo(FNumeroCupomConsulta.trimmed())},
                   {"SERIE", sql::textoOuNulo(FSerie)},
                   {"DATA", sql::textoOuNulo((FDataEmissao + QLatin1Char(' ') + FHoraEmissao).trimmed())},
                   {"ID", FCupom.valor()}});
        q.ExecSQL();
        unit.Commit();
    } catch (const std::exception& e) {
        throw core::Exception(QStringLiteral("Falha ao atualizar o cupom! ") + TextoDoErro(e));
    }
}

// Commits in its own unit of work, so an error later in the send does not undo the stored text.
void TSAT::AtualizarTX2(const QString& texto) {
    try {
        db::UnitOfWork unit(m_sessao);
        db::Query q(nullptr, &m_sessao);
        sql::liga(q, "UPDATE XELPA_PDV.CUPOM SET TXT2 = :TEXTO WHERE ID_CUPOM = :ID",
                  {{"TEXTO", texto}, {"ID", FCupom.valor()}});
        q.ExecSQL();
        unit.Commit();
    } catch (const std::exception& e) {
        throw core::Exception(QStringLiteral("Erro ao atualizar o TX2!\r") + TextoDoErro(e));
    }
}

} // namespace edocs::cupom
