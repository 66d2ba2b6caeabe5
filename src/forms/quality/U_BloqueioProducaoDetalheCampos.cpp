// The block dialog's code fields: sector and motive, with their catalogue ids.
#include <forms/quality/U_BloqueioProducaoDetalhe.h>

#include <data/quality/CamposCodigoSQL.h>
#include <forms/common/ControleCampoCodigo.h>

// Fills a descriptor for each code field and registers both with the controller. The controller
// writes each field's catalogue id through `id` into idSetor or idMotivo. Each field's own rule
// runs edtExit, so `validou` follows the latest check.
void TF_BloqueioProducaoDetalhe::RegistraCamposCodigo()
{
    CampoCodigo setor;
    setor.edit = edtSetorResponsavel;
    setor.botao = btnSetorResponsavel;
    setor.legenda = txtSetorResponsavel;
    setor.vazio = QString();
    setor.id = &idSetor;
    setor.descricao = [](qint64 codigo) { return CamposCodigoSQL::SetorAtivo(codigo); };
    setor.lista = [] { return CamposCodigoSQL::ListaSetoresAtivos(); };
    setor.regraPropria = [this] { edtExit(edtSetorResponsavel); };

    // The motive starts as a copy of the sector descriptor, so it keeps the empty text, then swaps
    // in its widgets, id target, lookup and rule. Its description and list read tipoOperacao when
    // they are called, not when they are registered.
    CampoCodigo motivo = setor;
    motivo.edit = edtMotivoBloqueio;
    motivo.botao = btnMotivoBloqueio;
    motivo.legenda = txtMotivoBloqueio;
    motivo.id = &idMotivo;
    motivo.descricao = [this](qint64 codigo) {
        return CamposCodigoSQL::MotivoAtivo(TipoMotivo(tipoOperacao), codigo);
    };
    motivo.lista = [this] { return CamposCodigoSQL::ListaMotivosAtivos(TipoMotivo(tipoOperacao)); };
    motivo.regraPropria = [this] { edtExit(edtMotivoBloqueio); };

    m_campos->Registra({setor, motivo});
}
