// The 3D functions of the scripts: mode, states, projections, transforms, lights, the
// primitive list, shapes and models.
#include "data/Game_Path.h"
#include "data/Support_Real.h"
#include "graphics/Function_Graphics.h"
#include "graphics/Graphics_3D.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_D3DX8.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_State.h"
#include "platform/Platform_File.h"
#include "platform/Support_File.h"
#include "script/Code_Error.h"
#include "script/Function_Args.h"

#include <filesystem>
#include <system_error>

namespace quarrow {

namespace {

// Larger files are refused before they are read: a model's most records take less.
constexpr uintmax_t kMaxModelFileBytes = uintmax_t(256) << 20;

// Script booleans are reals: true becomes 1 and false 0.
void Bool(RValue& r, bool b) {
    r.SetReal(b ? 1 : 0);
}

// Nine arguments are read from the first: 0..2 fill from, 3..5 fill to and 6..8 fill up, one axis
// per loop step.
RCamera Camera(const RValue* a) {
    RCamera c;
    for (int k = 0; k < 3; ++k) {
        c.from[k] = ArgReal(a, k);
        c.to[k] = ArgReal(a, 3 + k);
        c.up[k] = ArgReal(a, 6 + k);
    }
    return c;
}

// Builds a colour word from the colour argument at index `colour` and the alpha argument at index
// `alpha`. Vertex calls without a colour take the current drawing colour instead.
uint32_t Word(const RValue* a, int colour, int alpha) {
    return Draw_ColorWord(ArgColour(a, colour), ArgReal(a, alpha));
}

uint32_t Current() {
    return DrawState().colorWord;
}

// Rounds a real argument through RoundToInt64. It is used for light indices and for the values a
// model stores rounded.
int64_t Long(const RValue* a, int i) {
    return RoundToInt64(a[i].Real());
}

// ---- mode and states ----

void F_d3d_start(CInstance*, CInstance*, int, RValue& r, RValue*) {
    Bool(r, D3D_SetMode(true));
}
void F_d3d_end(CInstance*, CInstance*, int, RValue& r, RValue*) {
    Bool(r, D3D_SetMode(false));
}
void F_d3d_set_perspective(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Display().perspective = ArgFlag(a, 0);
}
void F_d3d_set_hidden(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Display_SetHidden(ArgFlag(a, 0));
}
void F_d3d_set_depth(CInstance*, CInstance*, int, RValue&, RValue* a) {
    D3D_SetDepth(ArgReal(a, 0));
}
void F_d3d_set_lighting(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Display_SetLighting(ArgFlag(a, 0));
}
void F_d3d_set_shading(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Display_SetShading(ArgFlag(a, 0));
}
void F_d3d_set_culling(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Display_SetCulling(ArgFlag(a, 0));
}
void F_d3d_set_fog(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // The flag and colour are read as they are, and the two reals are narrowed to float.
    Display_SetFog(ArgFlag(a, 0), ArgColour(a, 1), float(ArgReal(a, 2)), float(ArgReal(a, 3)));
}

// ---- the primitive list ----

void F_d3d_primitive_begin(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // -1 stands where the textured variant passes its second argument.
    D3D_PrimitiveBegin(ArgInt(a, 0), -1);
}
void F_d3d_primitive_begin_texture(CInstance*, CInstance*, int, RValue&, RValue* a) {
    D3D_PrimitiveBegin(ArgInt(a, 0), ArgInt(a, 1));
}
void F_d3d_primitive_end(CInstance*, CInstance*, int, RValue&, RValue*) {
    D3D_PrimitiveEnd();
}

double A(const RValue* a, int i) {
    return ArgReal(a, i);
}

void F_d3d_vertex(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Every vertex call fills the same nine slots in order: position, normal, texture coordinates
    // and colour word. A variant's missing parts are given as zero, and a missing colour as the
    // current drawing colour. Arguments follow the same order, so d3d_vertex_normal_texture_color
    // reads the normal from 3..5, the texture from 6..7, and colour and alpha from 8 and 9.
    D3D_Vertex(A(a, 0), A(a, 1), A(a, 2), 0, 0, 0, 0, 0, Current());
}
void F_d3d_vertex_color(CInstance*, CInstance*, int, RValue&, RValue* a) {
    D3D_Vertex(A(a, 0), A(a, 1), A(a, 2), 0, 0, 0, 0, 0, Word(a, 3, 4));
}
void F_d3d_vertex_texture(CInstance*, CInstance*, int, RValue&, RValue* a) {
    D3D_Vertex(A(a, 0), A(a, 1), A(a, 2), 0, 0, 0, A(a, 3), A(a, 4), Current());
}
void F_d3d_vertex_texture_color(CInstance*, CInstance*, int, RValue&, RValue* a) {
    D3D_Vertex(A(a, 0), A(a, 1), A(a, 2), 0, 0, 0, A(a, 3), A(a, 4), Word(a, 5, 6));
}
void F_d3d_vertex_normal(CInstance*, CInstance*, int, RValue&, RValue* a) {
    D3D_Vertex(A(a, 0), A(a, 1), A(a, 2), A(a, 3), A(a, 4), A(a, 5), 0, 0, Current());
}
void F_d3d_vertex_normal_color(CInstance*, CInstance*, int, RValue&, RValue* a) {
    D3D_Vertex(A(a, 0), A(a, 1), A(a, 2), A(a, 3), A(a, 4), A(a, 5), 0, 0, Word(a, 6, 7));
}
void F_d3d_vertex_normal_texture(CInstance*, CInstance*, int, RValue&, RValue* a) {
    D3D_Vertex(A(a, 0), A(a, 1), A(a, 2), A(a, 3), A(a, 4), A(a, 5), A(a, 6), A(a, 7), Current());
}
void F_d3d_vertex_normal_texture_color(CInstance*, CInstance*, int, RValue&, RValue* a) {
    D3D_Vertex(A(a, 0), A(a, 1), A(a, 2), A(a, 3), A(a, 4), A(a, 5), A(a, 6), A(a, 7),
               Word(a, 8, 9));
}

// ---- shapes ----

RShape Shape(const RValue* a) {
    // Arguments 0..5 and 7..8 are read as reals, and only argument 6 as an integer. Cylinder, cone
    // and ellipsoid read their extra arguments from 9 on.
    return RShape{A(a, 0), A(a, 1),      A(a, 2), A(a, 3), A(a, 4),
                  A(a, 5), ArgInt(a, 6), A(a, 7), A(a, 8)};
}

void F_d3d_draw_block(CInstance*, CInstance*, int, RValue&, RValue* a) {
    D3D_DrawBlock(Shape(a));
}
void F_d3d_draw_wall(CInstance*, CInstance*, int, RValue&, RValue* a) {
    D3D_DrawWall(Shape(a));
}
void F_d3d_draw_floor(CInstance*, CInstance*, int, RValue&, RValue* a) {
    D3D_DrawFloor(Shape(a));
}
void F_d3d_draw_cylinder(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Argument 9 is read as a flag and argument 10 as an integer.
    D3D_DrawCylinder(Shape(a), ArgFlag(a, 9), ArgInt(a, 10));
}
void F_d3d_draw_cone(CInstance*, CInstance*, int, RValue&, RValue* a) {
    D3D_DrawCone(Shape(a), ArgFlag(a, 9), ArgInt(a, 10));
}
void F_d3d_draw_ellipsoid(CInstance*, CInstance*, int, RValue&, RValue* a) {
    D3D_DrawEllipsoid(Shape(a), ArgInt(a, 9));
}

// ---- projections ----

void F_d3d_set_projection(CInstance*, CInstance*, int, RValue&, RValue* a) {
    D3D_SetView(Camera(a));
}
void F_d3d_set_projection_ext(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // The camera comes from arguments 0..8 as in d3d_set_projection, and arguments 9 to 12 are
    // passed after it.
    D3D_SetViewPerspective(Camera(a), A(a, 9), A(a, 10), A(a, 11), A(a, 12));
}
void F_d3d_set_projection_ortho(CInstance*, CInstance*, int, RValue&, RValue* a) {
    D3D_SetProjectionOrtho(A(a, 0), A(a, 1), A(a, 2), A(a, 3), A(a, 4));
}
void F_d3d_set_projection_perspective(CInstance*, CInstance*, int, RValue&, RValue* a) {
    D3D_SetProjectionPerspective(A(a, 0), A(a, 1), A(a, 2), A(a, 3), A(a, 4));
}

// ---- transforms ----

// The matrix each transform function builds from its arguments, set or added.
template <RMatrix (*Build)(const RValue*)>
void F_set(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Each template is instantiated with a matrix builder, so every transform entry in the table
    // is a pair such as F_set<RotX>. Set goes to D3D_TransformSet and add goes to
    // D3D_TransformAdd.
    D3D_TransformSet(Build(a));
}
template <RMatrix (*Build)(const RValue*)>
void F_add(CInstance*, CInstance*, int, RValue&, RValue* a) {
    D3D_TransformAdd(Build(a));
}
RMatrix Identity(const RValue*) {
    // Identity ignores its arguments and has only a set form in the table.
    return RMatrix::Identity();
}
RMatrix Translation(const RValue* a) {
    return MatrixTranslation(A(a, 0), A(a, 1), A(a, 2));
}
RMatrix Scaling(const RValue* a) {
    return MatrixScaling(A(a, 0), A(a, 1), A(a, 2));
}
RMatrix RotX(const RValue* a) {
    return D3D_RotationX(A(a, 0));
}
RMatrix RotY(const RValue* a) {
    return D3D_RotationY(A(a, 0));
}
RMatrix RotZ(const RValue* a) {
    return D3D_RotationZ(A(a, 0));
}
RMatrix RotAxis(const RValue* a) {
    return D3D_RotationAxis(A(a, 0), A(a, 1), A(a, 2), A(a, 3));
}

void F_d3d_transform_stack_clear(CInstance*, CInstance*, int, RValue&, RValue*) {
    D3D_StackClear();
}
void F_d3d_transform_stack_empty(CInstance*, CInstance*, int, RValue& r, RValue*) {
    // Each stack call returns its result to the script as 1 or 0.
    Bool(r, D3D_StackEmpty());
}
void F_d3d_transform_stack_push(CInstance*, CInstance*, int, RValue& r, RValue*) {
    Bool(r, D3D_StackPush());
}
void F_d3d_transform_stack_pop(CInstance*, CInstance*, int, RValue& r, RValue*) {
    Bool(r, D3D_StackPop());
}
void F_d3d_transform_stack_top(CInstance*, CInstance*, int, RValue& r, RValue*) {
    Bool(r, D3D_StackTop());
}
void F_d3d_transform_stack_discard(CInstance*, CInstance*, int, RValue& r, RValue*) {
    Bool(r, D3D_StackDiscard());
}

// ---- lights ----

void F_d3d_light_define_direction(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // The light index goes through Long, so it is rounded from the real argument.
    D3D_LightDirection(Long(a, 0), A(a, 1), A(a, 2), A(a, 3), ArgColour(a, 4));
}
void F_d3d_light_define_point(CInstance*, CInstance*, int, RValue&, RValue* a) {
    D3D_LightPoint(Long(a, 0), A(a, 1), A(a, 2), A(a, 3), A(a, 4), ArgColour(a, 5));
}
void F_d3d_light_enable(CInstance*, CInstance*, int, RValue&, RValue* a) {
    D3D_LightEnable(Long(a, 0), ArgFlag(a, 1));
}

// ---- models ----

C3D_Model* Model(const RValue* a) {
    // For every model function the model id is argument 0. Callers treat a null result as an
    // unknown model and do nothing.
    return State3D().models.Get(ArgInt(a, 0));
}

// Values as a model stores them: colours and kinds rounded, flags 0 or 1, steps rounded.
double Rounded(const RValue* a, int i) {
    return double(Long(a, i));
}
double Flag(const RValue* a, int i) {
    return ArgFlag(a, i) ? 1 : 0;
}

// Appends one record of `kind` to the model named by argument 0, copying `values` in order into
// the record's value slots. Slots beyond the list are not written here. The longest list passed in
// this file has 10 values: cylinder, cone and the full vertex form. An unknown model is ignored
// silently.
void Append(const RValue* a, int32_t kind, std::initializer_list<double> values) {
    C3D_Model* m = Model(a);
    if (!m) return;
    RModelRecord rec;
    rec.kind = kind;
    size_t i = 0;
    for (double v : values) rec.values[i++] = v;
    // A full model reports a runtime error instead of growing, and the script call still returns
    // normally.
    if (!m->Add(rec))
        ReportRuntimeError("Model is too large: no more records can be added.", false);
}

void F_d3d_model_create(CInstance*, CInstance*, int, RValue& r, RValue*) {
    const int32_t id = State3D().models.Create();
    // A negative id is reported as an error but is still returned to the script unchanged.
    if (id < 0) ReportRuntimeError("Too many models exist: no more can be created.", false);
    r.SetReal(id);
}
void F_d3d_model_destroy(CInstance*, CInstance*, int, RValue&, RValue* a) {
    State3D().models.Destroy(ArgInt(a, 0));
}
void F_d3d_model_clear(CInstance*, CInstance*, int, RValue&, RValue* a) {
    if (C3D_Model* m = Model(a)) m->Clear();
}

void F_d3d_model_save(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    // The result starts at 0, so every early return below tells the script the save failed: an
    // unknown model or a path GameHostPath gives nothing for.
    r.SetReal(0);
    const C3D_Model* m = Model(a);
    if (!m) return;
    const std::optional<std::string> path = GameHostPath(a[1].Str());
    if (!path) return;
    const std::string text = Model_Write(m->Records());
    // The records are written as text by Model_Write, and the file is replaced. The result is 1
    // only when that write succeeds.
    Bool(r, platform::WriteFileReplacing(*path, text.data(), text.size()));
}

void F_d3d_model_load(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    r.SetReal(0);
    C3D_Model* m = Model(a);
    if (!m) return;
    // The model is cleared before anything else, so a load that fails after this point leaves it
    // empty, not holding its old records.
    m->Clear();
    const std::optional<std::string> path = GameHostPath(a[1].Str(), platform::EPathUse::Reading);
    if (!path) return;
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(*path, ec);
    // The size guard runs before reading, so a file over 256 MiB is refused with an error. When
    // file_size fails, ec is set and the check is skipped, and the next step returns silently.
    if (!ec && size > kMaxModelFileBytes) {
        ReportRuntimeError("Model file is too large to load.", false);
        return;
    }
    std::vector<uint8_t> bytes;
    if (ec || !platform::ReadWholeFile(*path, bytes)) return;
    std::vector<RModelRecord> records;
    const EModelRead result = Model_Read(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), records);
    // Only the too-many-records result is reported. Other read failures just leave the result at 0
    // and the model empty.
    if (result == EModelRead::TooLarge)
        ReportRuntimeError("Model file holds more records than a model can.", false);
    if (result != EModelRead::Ok) return;
    // Records are handed over only after a successful parse, so the model never holds part of a
    // file.
    m->Assign(std::move(records));
    r.SetReal(1);
}

void F_d3d_model_draw(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Arguments 1 to 3 are reals and argument 4 an integer. An unknown model draws nothing.
    if (const C3D_Model* m = Model(a)) D3D_ModelDraw(*m, A(a, 1), A(a, 2), A(a, 3), ArgInt(a, 4));
}

void F_d3d_model_primitive_begin(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Model functions shift every argument by one, because argument 0 is the model id. Here the
    // primitive kind is argument 1, stored rounded.
    Append(a, kModelBegin, {Rounded(a, 1)});
}
void F_d3d_model_primitive_end(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // An end record carries no values.
    Append(a, kModelEnd, {});
}
void F_d3d_model_vertex(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Append(a, kModelVertex, {A(a, 1), A(a, 2), A(a, 3)});
}
void F_d3d_model_vertex_color(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // The colour is stored rounded and the alpha as given, from arguments 4 and 5 here. The other
    // coloured forms follow the same pairing.
    Append(a, kModelVertexColor, {A(a, 1), A(a, 2), A(a, 3), Rounded(a, 4), A(a, 5)});
}
void F_d3d_model_vertex_texture(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Append(a, kModelVertexTexture, {A(a, 1), A(a, 2), A(a, 3), A(a, 4), A(a, 5)});
}
void F_d3d_model_vertex_texture_color(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Append(a, kModelVertexTextureColor,
           {A(a, 1), A(a, 2), A(a, 3), A(a, 4), A(a, 5), Rounded(a, 6), A(a, 7)});
}
void F_d3d_model_vertex_normal(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Append(a, kModelVertexNormal, {A(a, 1), A(a, 2), A(a, 3), A(a, 4), A(a, 5), A(a, 6)});
}
void F_d3d_model_vertex_normal_color(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Append(a, kModelVertexNormalColor,
           {A(a, 1), A(a, 2), A(a, 3), A(a, 4), A(a, 5), A(a, 6), Rounded(a, 7), A(a, 8)});
}
void F_d3d_model_vertex_normal_texture(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Append(a, kModelVertexNormalTexture,
           {A(a, 1), A(a, 2), A(a, 3), A(a, 4), A(a, 5), A(a, 6), A(a, 7), A(a, 8)});
}
void F_d3d_model_vertex_normal_texture_color(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Append(a, kModelVertexNormalTextureColor,
           {A(a, 1), A(a, 2), A(a, 3), A(a, 4), A(a, 5), A(a, 6), A(a, 7), A(a, 8), Rounded(a, 9),
            A(a, 10)});
}

// Shapes: the two corners, the repeats, and what else the kind takes.
template <int32_t Kind> void F_model_shape(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Kind is a template argument, so the branch taken is fixed for each table entry. Cylinders
    // and cones store 10 values (the flag as 0 or 1, then a rounded value), ellipsoids store 9,
    // and blocks, walls and floors store 8.
    const double x1 = A(a, 1), y1 = A(a, 2), z1 = A(a, 3), x2 = A(a, 4), y2 = A(a, 5), z2 = A(a, 6),
                 h = A(a, 7), v = A(a, 8);
    if (Kind == kModelCylinder || Kind == kModelCone)
        Append(a, Kind, {x1, y1, z1, x2, y2, z2, h, v, Flag(a, 9), Rounded(a, 10)});
    else if (Kind == kModelEllipsoid)
        Append(a, Kind, {x1, y1, z1, x2, y2, z2, h, v, Rounded(a, 9)});
    else
        Append(a, Kind, {x1, y1, z1, x2, y2, z2, h, v});
}

// Each name a script calls is paired with its implementation. D3DFunctions exposes this array
// unchanged.
const RFunctionImpl k3DFunctions[] = {
    {"d3d_start", F_d3d_start},
    {"d3d_end", F_d3d_end},
    {"d3d_set_perspective", F_d3d_set_perspective},
    {"d3d_set_hidden", F_d3d_set_hidden},
    {"d3d_set_depth", F_d3d_set_depth},
    {"d3d_set_lighting", F_d3d_set_lighting},
    {"d3d_set_shading", F_d3d_set_shading},
    {"d3d_set_culling", F_d3d_set_culling},
    {"d3d_set_fog", F_d3d_set_fog},
    {"d3d_primitive_begin", F_d3d_primitive_begin},
    {"d3d_primitive_begin_texture", F_d3d_primitive_begin_texture},
    {"d3d_primitive_end", F_d3d_primitive_end},
    {"d3d_vertex", F_d3d_vertex},
    {"d3d_vertex_color", F_d3d_vertex_color},
    {"d3d_vertex_texture", F_d3d_vertex_texture},
    {"d3d_vertex_texture_color", F_d3d_vertex_texture_color},
    {"d3d_vertex_normal", F_d3d_vertex_normal},
    {"d3d_vertex_normal_color", F_d3d_vertex_normal_color},
    {"d3d_vertex_normal_texture", F_d3d_vertex_normal_texture},
    {"d3d_vertex_normal_texture_color", F_d3d_vertex_normal_texture_color},
    {"d3d_draw_block", F_d3d_draw_block},
    {"d3d_draw_wall", F_d3d_draw_wall},
    {"d3d_draw_floor", F_d3d_draw_floor},
    {"d3d_draw_cylinder", F_d3d_draw_cylinder},
    {"d3d_draw_cone", F_d3d_draw_cone},
    {"d3d_draw_ellipsoid", F_d3d_draw_ellipsoid},
    {"d3d_set_projection", F_d3d_set_projection},
    {"d3d_set_projection_ext", F_d3d_set_projection_ext},
    {"d3d_set_projection_ortho", F_d3d_set_projection_ortho},
    {"d3d_set_projection_perspective", F_d3d_set_projection_perspective},
    {"d3d_transform_set_identity", F_set<Identity>},
    {"d3d_transform_set_translation", F_set<Translation>},
    {"d3d_transform_set_scaling", F_set<Scaling>},
    {"d3d_transform_set_rotation_x", F_set<RotX>},
    {"d3d_transform_set_rotation_y", F_set<RotY>},
    {"d3d_transform_set_rotation_z", F_set<RotZ>},
    {"d3d_transform_set_rotation_axis", F_set<RotAxis>},
    {"d3d_transform_add_translation", F_add<Translation>},
    {"d3d_transform_add_scaling", F_add<Scaling>},
    {"d3d_transform_add_rotation_x", F_add<RotX>},
    {"d3d_transform_add_rotation_y", F_add<RotY>},
    {"d3d_transform_add_rotation_z", F_add<RotZ>},
    {"d3d_transform_add_rotation_axis", F_add<RotAxis>},
    {"d3d_transform_stack_clear", F_d3d_transform_stack_clear},
    {"d3d_transform_stack_empty", F_d3d_transform_stack_empty},
    {"d3d_transform_stack_push", F_d3d_transform_stack_push},
    {"d3d_transform_stack_pop", F_d3d_transform_stack_pop},
    {"d3d_transform_stack_top", F_d3d_transform_stack_top},
    {"d3d_transform_stack_discard", F_d3d_transform_stack_discard},
    {"d3d_light_define_direction", F_d3d_light_define_direction},
    {"d3d_light_define_point", F_d3d_light_define_point},
    {"d3d_light_enable", F_d3d_light_enable},
    {"d3d_model_create", F_d3d_model_create},
    {"d3d_model_destroy", F_d3d_model_destroy},
    {"d3d_model_clear", F_d3d_model_clear},
    {"d3d_model_load", F_d3d_model_load},
    {"d3d_model_save", F_d3d_model_save},
    {"d3d_model_draw", F_d3d_model_draw},
    {"d3d_model_primitive_begin", F_d3d_model_primitive_begin},
    {"d3d_model_primitive_end", F_d3d_model_primitive_end},
    {"d3d_model_vertex", F_d3d_model_vertex},
    {"d3d_model_vertex_color", F_d3d_model_vertex_color},
    {"d3d_model_vertex_texture", F_d3d_model_vertex_texture},
    {"d3d_model_vertex_texture_color", F_d3d_model_vertex_texture_color},
    {"d3d_model_vertex_normal", F_d3d_model_vertex_normal},
    {"d3d_model_vertex_normal_color", F_d3d_model_vertex_normal_color},
    {"d3d_model_vertex_normal_texture", F_d3d_model_vertex_normal_texture},
    {"d3d_model_vertex_normal_texture_color", F_d3d_model_vertex_normal_texture_color},
    {"d3d_model_block", F_model_shape<kModelBlock>},
    {"d3d_model_cylinder", F_model_shape<kModelCylinder>},
    {"d3d_model_cone", F_model_shape<kModelCone>},
    {"d3d_model_ellipsoid", F_model_shape<kModelEllipsoid>},
    {"d3d_model_wall", F_model_shape<kModelWall>},
    {"d3d_model_floor", F_model_shape<kModelFloor>},
};

} // namespace

std::span<const RFunctionImpl> D3DFunctions() {
    // Returns a span over the static table, which lasts for the whole run of the program.
    return k3DFunctions;
}

} // namespace quarrow
