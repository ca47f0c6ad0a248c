/*
 * Builds the recommended lists' rows out of DuiLib controls. NewRowLayout names a horizontal
 * layout by the record's id, and the teacher or school controls are added to it. AddDottedRule
 * then lays a line of floating dots over the row's foot, and AppendRow wraps the layout in a list
 * element of fixed height. The rule sits at y 69 of a 70-pixel teacher row and at y 35 of a
 * 36-pixel school row, so it falls on each row's last pixel line.
 */
#include "desk/pages/home/home_list_items.h"

#include "platform/win/files.h"

namespace {

// 110 dots of one pixel, two pixels apart, along the row's foot.
void AddDottedRule(DuiLib::CContainerUI* row, int y) {
    // Each dot is a floating control, so SetFixedXY places it within the row instead of the layout
    // placing it among the row's children.
    for (int x = 10; x <= 228; x += 2) {
        auto* dot = new DuiLib::CLabelUI();
        dot->ApplyAttributeList(L"float=\"true\" bkcolor=\"#ffdddddd\"");
        dot->SetFixedXY(x, y);
        dot->SetFixedWidth(1);
        dot->SetFixedHeight(1);
        row->Add(dot);
    }
}

DuiLib::CHorizontalLayoutUI* NewRowLayout(const std::wstring& id) {
    auto* layout = new DuiLib::CHorizontalLayoutUI();
    layout->SetName(id.c_str());
    layout->ApplyAttributeList(L"float=\"false\" childpadding=\"10\" bkcolor=\"#006b93b2\"");
    return layout;
}

void AppendRow(DuiLib::CListUI* list, DuiLib::CHorizontalLayoutUI* layout, const wchar_t* height) {
    auto* element = new DuiLib::CListContainerElementUI();
    element->SetAttribute(L"height", height);
    element->Add(layout);
    list->Add(element);
}

}  // namespace

std::wstring TeacherPhotoImage(const std::wstring& local_photo) {
    // Falls back to kFailedPhotoImage when no photo was downloaded or its file no longer exists.
    const std::wstring file = !local_photo.empty() && win::PathFileExists(local_photo)
                                  ? local_photo
                                  : std::wstring(kFailedPhotoImage);
    // dest draws the image as a 50-pixel square set 2 pixels inside the 54-pixel button.
    return L"file='" + file + L"' dest='2,2,52,52'";
}

bool AddTeacherRow(DuiLib::CListUI* list, const RecommendedTeacher& teacher,
                   unsigned os_major_version) {
    if (!list) {
        return false;
    }
    DuiLib::CHorizontalLayoutUI* layout = NewRowLayout(teacher.mid);
    layout->SetUserData(teacher.subject.c_str());

    auto* photo = new DuiLib::CButtonUI();
    photo->SetName(L"teacher_ico");
    photo->ApplyAttributeList(
        L"float=\"false\" padding=\"10,10,0,0\" bordersize=\"0\" width=\"54\" maxheight=\"54\" "
        L"bordersize=\"1\" bordercolor=\"#ffd3d3d3\"");
    const std::wstring image = TeacherPhotoImage(teacher.localPhoto);
    photo->SetNormalImage(image.c_str());
    photo->SetHotImage(image.c_str());

    auto* column = new DuiLib::CVerticalLayoutUI();
    auto* name = new DuiLib::CButtonUI();
    name->SetName(L"teacher_name");
    name->ApplyAttributeList(
        L"textcolor=\"#FF000000\" padding=\"5,10,0,0\" endellipsis=\"true\" align=\"left\" "
        L"font=\"1\" height=\"20\"");
    name->SetText(teacher.tname.c_str());
    name->SetToolTip(teacher.tname.c_str());
    // Called after the attribute list, so this colour replaces the list's textcolor for the name's
    // normal state.
    name->SetTextColor(0x00000000);
    name->SetHotTextColor(0x0013708C);

    auto* info = new DuiLib::CTextUI();
    info->SetName(L"teacher_Info");
    info->ApplyAttributeList(
        L"textcolor=\"#FF333333\" padding=\"5,0,0,0\" align=\"left\" endellipsis=\"true\" "
        L"height=\"32\" showhtml=\"true\" width=\"170\" font=\"16\"");
    // Below major version 6 the introduction is 28 pixels high instead of the attribute's 32.
    if (os_major_version < 6) {
        info->SetFixedHeight(28);
    }
    info->SetText(teacher.personalInfo.c_str());

    layout->Add(photo);
    column->Add(name);
    column->Add(info);
    layout->Add(column);
    AddDottedRule(layout, 69);
    AppendRow(list, layout, L"70");
    return true;
}

bool AddSchoolRow(DuiLib::CListUI* list, const RecommendedSchool& school) {
    if (!list) {
        return false;
    }
    DuiLib::CHorizontalLayoutUI* layout = NewRowLayout(school.schoolId);

    auto* mark = new DuiLib::CLabelUI();
    mark->SetName(L"school_ico");
    mark->SetText(L"\u2234");
    mark->ApplyAttributeList(
        L"float=\"false\" width=\"12\" padding=\"14,11,0,0\" align=\"left\" font=\"17\" "
        L"textcolor=\"#ff333333\"");

    auto* name = new DuiLib::CButtonUI();
    name->SetName(L"school_name");
    // The negative left padding pulls the name back over the 12-pixel-wide mark before it.
    name->ApplyAttributeList(
        L"textcolor=\"#FF333333\" padding=\"-8,10,0,0\" align=\"left\" font=\"16\"");
    name->SetText(school.shortName.c_str());
    name->SetHotTextColor(0x0013708C);

    layout->Add(mark);
    layout->Add(name);
    AddDottedRule(layout, 35);
    AppendRow(list, layout, L"36");
    return true;
}
